/*
 * Each constructor changes the link's state and its destructor undoes that, so nested scopes must
 * end in reverse order.
 */
#include "link/link_scopes.h"

#include "link/modulo1.h"

namespace zt7 {

MuteScope::MuteScope(Modulo1 &link) : link_(link), was_(link.mute_commands)
{
    link_.mute_commands = true;
}

MuteScope::~MuteScope()
{
    link_.mute_commands = was_;
}

BusyScope::BusyScope(Modulo1 &link) : link_(link)
{
    link_.beginJob();
}

BusyScope::~BusyScope()
{
    link_.endJob();
}

} // namespace zt7
