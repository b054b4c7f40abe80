#include "jobs/listing.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zt7 {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
// Each line takes its characters and a CR LF in the box's text.
constexpr qsizetype kLineEnd = 2;

} // namespace

Listing Listing::fromBytes(QByteArray bytes, qsizetype maxChars, bool *complete)
{
    Listing l;
    l.bytes_ = std::move(bytes);
    // Every byte taken counts at least once in the box's text, so offsets within it fit.
    maxChars = std::min<qsizetype>(maxChars, std::numeric_limits<quint32>::max());
    const char *data = l.bytes_.constData();
    const qsizetype n = l.bytes_.size();
    // One entry a line and one more: counted first, so that the index is never copied as it grows.
    l.starts_.reserve(size_t(std::count(data, data + n, kCR)) + 2);
    bool all = true;
    qsizetype pos = 0;
    while (pos < n) {
        const void *found = std::memchr(data + pos, kCR, size_t(n - pos));
        const qsizetype cr = found ? static_cast<const char *>(found) - data : n;
        const qsizetype length = cr - pos;
        if (length + kLineEnd > maxChars - l.textSize_) {
            all = false;
            break;
        }
        l.starts_.push_back(quint32(pos));
        l.textSize_ += length + kLineEnd;
        l.longest_ = std::max(l.longest_, length);
        l.lastEnded_ = found != nullptr;
        pos = cr;
        if (found)
            pos += (cr + 1 < n && data[cr + 1] == kLF) ? 2 : 1;
    }
    if (!l.starts_.empty())
        l.starts_.push_back(quint32(pos));
    if (complete)
        *complete = all;
    return l;
}

QByteArrayView Listing::line(qsizetype i) const
{
    const qsizetype start = starts_[size_t(i)];
    const qsizetype next = starts_[size_t(i) + 1];
    qsizetype end = next;
    if (i + 1 < lineCount() || lastEnded_) {
        // The line end just before the next line: a CR, or a CR and its LF.
        end = next - 1;
        if (bytes_.at(end) == kLF)
            --end;
    }
    return QByteArrayView(bytes_.constData() + start, end - start);
}

QString Listing::text() const
{
    QString out;
    out.reserve(textSize_);
    for (qsizetype i = 0; i < lineCount(); ++i) {
        const QByteArrayView l = line(i);
        out += QLatin1StringView(l.data(), l.size());
        out += QLatin1StringView("\r\n");
    }
    return out;
}

QByteArray Listing::dwlBytes() const
{
    QByteArray out;
    out.reserve(textSize_ + kLineEnd);
    for (qsizetype i = 0; i < lineCount(); ++i) {
        out += line(i);
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

QString shown_line(QByteArrayView line)
{
    QString shown = QString::fromLatin1(line.data(), line.size());
    shown.replace(QChar(kLF), QChar(0x240A));
    return shown;
}

QString shown_line_cut(QByteArrayView line, qsizetype maxChars)
{
    if (line.size() <= maxChars)
        return shown_line(line);
    return shown_line(line.first(maxChars)) + QChar(0x2026);
}

} // namespace zt7
