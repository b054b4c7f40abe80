/*
 * Fetches the trend module's table through its entry function, keeps the pointer for later calls,
 * and turns a failed load into a message box for callers with a user in front of them.
 */
#include "frame/trend_loader.h"

#include "core/own_messages.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"

namespace zt7 {

QStringList trend_module_places(const QString &programFolder)
{
    return module_places(programFolder, QLatin1String(trend_module_file));
}

const TrendModule *TrendModuleLoader::module(QString *error)
{
    if (!module_) {
        // The cast is unchecked: zt7_trend_module_fn must match the function the module exports
        // under trend_module_entry.
        if (const auto entry =
                reinterpret_cast<zt7_trend_module_fn>(loader_.entry(trend_module_entry, error)))
            module_ = entry();
    }
    return module_;
}

const TrendModule *trend_module_or_tell(TrendModuleLoader &loader, AppContext &app)
{
    QString error;
    if (const TrendModule *module = loader.module(&error))
        return module;
    app.dialogs.messageBox(own_message("trend_module_missing", app.language).arg(error),
                           QStringLiteral("Error"), MsgButtons::Ok, MsgIcon::Exclamation);
    return nullptr;
}

} // namespace zt7
