/*
 * Keeps the port list service once obtained; after a failure the next call asks again.
 */
#include "link/line_provider.h"

namespace zt7 {

QList<SerialAdapter> ProvidedPortInfo::adapters() const
{
    if (!info_) {
        why_.clear();
        info_ = lines_.portInfo(&why_);
    }
    return info_ ? info_->adapters() : QList<SerialAdapter>{};
}

} // namespace zt7
