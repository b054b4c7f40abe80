// What the transport makes of the bytes a line brings back: the frame of the answer (echo, closing
// "OK" + CR, refusal) and the bare reply. Input: the command up to the first LF, then the
// received bytes. The verdict must not depend on how the bytes were cut into reads, a closed
// frame must start with the echo (or be a query's lone "OK" + CR) and end with "OK" + CR, reading
// the reply never fails, and the reply made from the bytes is the one made from their text.

#include "instrument/command_rules.h"
#include "link/modulo1.h"
#include "link/reply_scanner.h"

#include <QByteArray>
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
    const QByteArray received = bytes.mid(lf + 1);
    const auto close = zt7::command_needs(command).answerClose;

    ReplyScanner whole(command);
    whole.scan(received);

    // The same bytes in reads of 1, 2, 3 ... characters, as a slow line brings them.
    ReplyScanner pieces(command);
    qsizetype end = 0;
    for (qsizetype step = 1; end < received.size() && pieces.verdict() == ReplyScanner::Verdict::Open;
         ++step) {
        end = std::min(received.size(), end + step);
        pieces.scan(QByteArrayView(received).first(end));
    }
    if (pieces.verdict() != whole.verdict())
        std::abort();

    if (whole.verdict() == ReplyScanner::Verdict::Closed) {
        const QByteArrayView framed = whole.framed(received);
        if (framed != pieces.framed(received))
            std::abort();
        const bool loneOk = command.endsWith(u'?') && framed == "OK\r";
        if (!loneOk && !framed.startsWith(QByteArray(bytes.left(lf) + '\r')))
            std::abort();
        if (!framed.endsWith("OK\r"))
            std::abort();
        // The bytes the transport keeps and the text every other caller reads give one reply.
        const QByteArray reply = zt7::Modulo1::processReply(command, framed.toByteArray(), close);
        if (QString::fromLatin1(reply) !=
            zt7::Modulo1::processReply(command, QString::fromLatin1(framed), close))
            std::abort();
    }
    const QByteArray reply = zt7::Modulo1::processReply(command, received, close);
    if (QString::fromLatin1(reply) !=
        zt7::Modulo1::processReply(command, QString::fromLatin1(received), close))
        std::abort();
    return 0;
}
