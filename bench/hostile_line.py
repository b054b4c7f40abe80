# Serves a misbehaving instrument for zt7bench hostile_line: prints the device, answers every line
# as the instrument does ("0" to a query, then "OK") until a line that starts with the hostile
# command ($ZT7_HOSTILE_COMMAND, default DATAOUT); that one it echoes, then trickles one character
# a second ("trickle") or floods without a CR ("flood"). On a pseudo-terminal, or with "tcp" as a
# serial-to-network server on 127.0.0.1 (the device printed as tcp://127.0.0.1:PORT).
# Usage: python3 bench/hostile_line.py trickle|flood [tcp]
import os, pty, socket, sys, time, tty
mode = sys.argv[1]
hostile = os.environ.get('ZT7_HOSTILE_COMMAND', 'DATAOUT').encode()
if len(sys.argv) > 2 and sys.argv[2] == 'tcp':
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(('127.0.0.1', 0))
    server.listen(1)
    print('tcp://127.0.0.1:%d' % server.getsockname()[1], flush=True)
    conn = None
    def read():
        global conn
        while True:
            if conn is None:
                conn = server.accept()[0]
            data = conn.recv(100)
            if data:
                return data
            conn.close()  # the program ended its connection: wait for the next one
            conn = None
    def write(data):
        conn.sendall(data)
else:
    m, s = pty.openpty()
    tty.setraw(s)
    print(os.ttyname(s), flush=True)
    read = lambda: os.read(m, 100)
    write = lambda data: os.write(m, data)
buf = b''
while True:
    buf += read()
    while b'\r' in buf:
        line, buf = buf[:buf.index(b'\r')], buf[buf.index(b'\r') + 1:]
        if not line:
            continue  # the lone CR of a line reset
        write(line + b'\r')  # echo
        if line.startswith(hostile):
            break
        write(b'0\rOK\r' if line.endswith(b'?') else b'OK\r')
    else:
        continue
    break
if mode == 'trickle':
    while True:
        write(b'6'); time.sleep(1)
else:
    chunk = b'x' * 65536
    while True:
        try: write(chunk)
        except OSError: break
