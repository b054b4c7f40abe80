# Serves a misbehaving instrument on a pseudo-terminal for zt7bench hostile_line: prints the
# device, echoes the first command, then trickles one character a second ("trickle") or floods
# without a CR ("flood"). Usage: python3 bench/hostile_line.py trickle|flood
import os, pty, sys, time, tty
mode = sys.argv[1]
m, s = pty.openpty()
tty.setraw(s)
print(os.ttyname(s), flush=True)
buf = b''
while True:
    buf += os.read(m, 100)
    if b'\r' in buf:
        line = buf[:buf.index(b'\r') + 1]
        os.write(m, line)  # echo
        break
if mode == 'trickle':
    while True:
        os.write(m, b'6'); time.sleep(1)
else:
    chunk = b'x' * 65536
    while True:
        try: os.write(m, chunk)
        except OSError: break
