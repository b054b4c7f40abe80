/*
 * Takes a device name apart in stages, scheme, host, then port digits, and gives up with an empty
 * result at the first stage that does not fit.
 */
#include "link/network_address.h"

namespace zt7 {

namespace {

const QLatin1String kScheme("tcp://");

} // namespace

bool is_network_device(const QString &device)
{
    return device.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> parse_network_address(const QString &device)
{
    if (!is_network_device(device))
        return std::nullopt;
    const QString rest = device.mid(kScheme.size());
    QString host;
    QString port;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":"))
            return std::nullopt;
        host = rest.mid(1, close - 1);
        port = rest.mid(close + 2);
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon < 0)
            return std::nullopt;
        host = rest.left(colon);
        port = rest.mid(colon + 1);
        // An unbracketed IPv6 address cannot be told from its port.
        if (host.contains(u':'))
            return std::nullopt;
    }
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u' '))
        return std::nullopt;
    if (port.isEmpty() || port.size() > 5)
        return std::nullopt;
    // toInt() would also take a sign or leading blanks, so the digits are checked first. Five at
    // most cannot overflow an int: 99999 converts, then fails the range.
    for (const QChar c : port)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int number = port.toInt();
    if (number < 1 || number > 65535)
        return std::nullopt;
    return NetworkAddress{host, quint16(number)};
}

} // namespace zt7
