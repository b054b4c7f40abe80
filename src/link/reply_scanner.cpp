#include "link/reply_scanner.h"

#include <algorithm>

namespace zt7 {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr QByteArrayView kRefusal = "ERROR"; // also inside "COMMAND ERROR"
constexpr QByteArrayView kClose = "OK\r";

} // namespace

ReplyScanner::ReplyScanner(const QString &command)
    : echo_(command.toLatin1() + kCR), query_(command.endsWith(u'?'))
{
}

qsizetype ReplyScanner::pendingEchoLength(QByteArrayView text) const
{
    for (qsizetype length = std::min(text.size(), echo_.size() - 1); length > 0; --length) {
        if (text.endsWith(QByteArrayView(echo_).first(length)))
            return length;
    }
    return 0;
}

ReplyScanner::Verdict ReplyScanner::scan(QByteArrayView t)
{
    if (verdict_ != Verdict::Open)
        return verdict_;
    const qsizetype n = t.size();

    if (echoAt_ < 0) {
        // A query the instrument answers with nothing but "OK" + CR: an empty answer, link up.
        if (query_ && t.startsWith(kClose)) {
            verdict_ = Verdict::Closed;
            frameStart_ = 0;
            frameEnd_ = kClose.size();
            return verdict_;
        }
        echoAt_ = t.indexOf(echo_, std::max<qsizetype>(0, echoSearched_ - (echo_.size() - 1)));
        echoSearched_ = n;
        // An "ERROR" that starts before this bound cannot lie inside the echo, even one still
        // arriving.
        const qsizetype outside = echoAt_ >= 0 ? echoAt_ : n - pendingEchoLength(t);
        const qsizetype at = t.indexOf(kRefusal, refusalFrom_);
        if (at >= 0 && at < outside) {
            refuse();
            return verdict_;
        }
        refusalFrom_ = std::max(refusalFrom_, std::min(outside, n - (kRefusal.size() - 1)));
        if (echoAt_ < 0)
            return verdict_;
        refusalFrom_ = closeFrom_ = echoAt_ + echo_.size();
    }

    // After the echo: the first of a refusal and the closing line decides. The two words cannot
    // overlap, so whichever starts first is complete first.
    const qsizetype refusal = t.indexOf(kRefusal, refusalFrom_);
    qsizetype close = t.indexOf(kClose, closeFrom_);
    const qsizetype bodyStart = echoAt_ + echo_.size();
    while (close >= 0 && close > bodyStart && t[close - 1] != kCR && t[close - 1] != kLF)
        close = t.indexOf(kClose, close + 1);
    if (refusal >= 0 && (close < 0 || refusal < close)) {
        refuse();
        return verdict_;
    }
    if (close >= 0) {
        verdict_ = Verdict::Closed;
        frameStart_ = echoAt_;
        frameEnd_ = close + kClose.size();
        return verdict_;
    }
    refusalFrom_ = std::max(refusalFrom_, n - (kRefusal.size() - 1));
    closeFrom_ = std::max(closeFrom_, n - (kClose.size() - 1));
    return verdict_;
}

} // namespace zt7
