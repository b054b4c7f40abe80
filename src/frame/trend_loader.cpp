#include "frame/trend_loader.h"

#include "core/own_messages.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace zt7 {

QStringList trend_module_places(const QString &programFolder)
{
    const QDir dir(programFolder);
    return {QDir::cleanPath(dir.filePath(QLatin1String(trend_module_file))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../lib/zt7remote/modules/") +
                                         QLatin1String(trend_module_file)))};
}

const TrendModule *TrendModuleLoader::module(QString *error)
{
    if (module_)
        return module_;
    QString why;
    for (const QString &place : places_) {
        if (!QFileInfo::exists(place))
            continue;
        library_.setFileName(place);
        if (!library_.load()) {
            why = library_.errorString();
            break;
        }
        const auto entry = reinterpret_cast<zt7_trend_module_fn>(library_.resolve(trend_module_entry));
        if (!entry) {
            why = library_.errorString();
            library_.unload();
            break;
        }
        module_ = entry();
        return module_;
    }
    if (error)
        *error = why.isEmpty() ? places_.join(QStringLiteral(", ")) : why;
    return nullptr;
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
