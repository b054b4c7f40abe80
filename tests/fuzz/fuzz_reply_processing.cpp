// What the transport makes of the bytes a line brings back: the frame of the answer (echo, closing
// "OK" + CR, refusal) and the bare reply. Input: the command up to the first LF, then the
// received bytes. The verdict must not depend on how the bytes were cut into reads, a closed
// frame must start with the echo (or be a query's lone "OK" + CR) and end with "OK" + CR, and
// reading the reply never fails.

#include "link/modulo1.h"
#include "link/reply_scanner.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using zt7::ReplyScanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lf = bytes.indexOf('\n');
    if (lf < 0)
        return 0;
    const QString command = QString::fromLatin1(bytes.left(lf));
    const QString received = QString::fromLatin1(bytes.mid(lf + 1));

    ReplyScanner whole(command);
    whole.scan(received);

    // The same bytes in reads of 1, 2, 3 ... characters, as a slow line brings them.
    ReplyScanner pieces(command);
    qsizetype end = 0;
    for (qsizetype step = 1; end < received.size() && pieces.verdict() == ReplyScanner::Verdict::Open;
         ++step) {
        end = std::min(received.size(), end + step);
        pieces.scan(QStringView(received).left(end));
    }
    if (pieces.verdict() != whole.verdict())
        std::abort();

    if (whole.verdict() == ReplyScanner::Verdict::Closed) {
        const QStringView framed = whole.framed(received);
        if (framed.toString() != pieces.framed(received).toString())
            std::abort();
        const bool loneOk = command.endsWith(u'?') && framed == u"OK\r";
        if (!loneOk && !framed.startsWith(QString(command + QChar(13))))
            std::abort();
        if (!framed.endsWith(u"OK\r"))
            std::abort();
        (void)zt7::Modulo1::processReply(command, framed.toString());
    }
    (void)zt7::Modulo1::processReply(command, received);
    return 0;
}
