#pragma once
// Finds the frame of an answer in what the line has brought back so far: the command's own
// echo (the command text and CR), then the closing "OK" + CR at the start of a line. What came
// before the echo (garbage, the tail of a late answer) is not part of the reply; an "OK" inside
// the echo (the logo "BOOK") or inside an answer line ends nothing. "ERROR" anywhere outside the
// echo is a refusal, also when no echo came; inside the echo (a logo reading "ERROR") it is not.
//
// The scanner is fed the growing bytes of one attempt, one byte a character as the line carries
// them, and looks only at what is new, so a listing of megabytes costs each character once. Its
// verdict never depends on how the bytes were cut into reads.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zt7 {

class ReplyScanner
{
public:
    enum class Verdict { Open, Refused, Closed };

    // The command as it went out: every character of it within Latin-1, one byte each.
    explicit ReplyScanner(const QString &command);

    // `received` is everything the attempt has received so far; it only ever grows.
    Verdict scan(QByteArrayView received);

    Verdict verdict() const { return verdict_; }
    bool echoSeen() const { return echoAt_ >= 0; }
    // Where the reply lies in what was received, once Closed: from the start of the echo to the
    // end of the closing "OK" + CR; a query answered with a lone "OK" + CR (no echo) gives just
    // that.
    qsizetype frameStart() const { return frameStart_; }
    qsizetype frameEnd() const { return frameEnd_; }
    QByteArrayView framed(QByteArrayView received) const
    {
        return received.sliced(frameStart_, frameEnd_ - frameStart_);
    }

private:
    // The longest end of `text` that could still grow into the echo.
    qsizetype pendingEchoLength(QByteArrayView text) const;
    void refuse() { verdict_ = Verdict::Refused; }

    QByteArray echo_;
    bool query_;
    Verdict verdict_ = Verdict::Open;
    qsizetype echoAt_ = -1;
    qsizetype echoSearched_ = 0; // the echo does not end before this
    qsizetype refusalFrom_ = 0;  // no "ERROR" outside the echo starts before this
    qsizetype closeFrom_ = 0;    // no closing "OK" + CR starts before this
    qsizetype frameStart_ = 0;
    qsizetype frameEnd_ = 0;
};

} // namespace zt7
