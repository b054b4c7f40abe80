/*
 * Joins the fixed label, the number with its leading blank, and the state wording.
 */
#include "link/port_caption.h"

#include "link/formats.h"

namespace zt7 {

QString port_caption(int n, bool connected)
{
    return QStringLiteral("RS232 ComPort") + format_pattern(n, QStringLiteral(" 0")) +
           (connected ? QStringLiteral(" Connected") : QStringLiteral(" NOT Connected"));
}

} // namespace zt7
