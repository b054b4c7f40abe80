/*
 * Turns a port number into a device name, the environment overriding the platform's default.
 */
#include "link/serial_port_service.h"

namespace zt7 {

QString device_for_port(int n)
{
    const QByteArray named = qgetenv(QByteArray("ZT7_COM") + QByteArray::number(n));
    // A variable set but empty counts as unset.
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
#ifdef Q_OS_WIN
    return QStringLiteral("COM") + QString::number(n);
#else
    return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
#endif
}

} // namespace zt7
