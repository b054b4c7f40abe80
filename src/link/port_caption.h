#pragma once
// The connection label's caption, the same for the port window and the transport.

#include <QString>

namespace zt7 {

// "RS232 ComPort 3 Connected" / "RS232 ComPort 3 NOT Connected": the port number written with
// the pattern " 0" (a blank, then the number without leading zeros).
QString port_caption(int n, bool connected);

} // namespace zt7
