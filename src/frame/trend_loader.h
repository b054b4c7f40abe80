#pragma once
// Loads the trend module (kit/trend_module.h) the first time the trend window, the report or the
// CSV export is used, as the program loads its modules (frame/module_loader.h).

#include "frame/module_loader.h"
#include "kit/trend_module.h"

#include <QString>
#include <QStringList>

namespace zt7 {

// The module's file name.
inline constexpr char trend_module_file[] = "zt7trend.so";

// Where the module is looked for, in order, for a program in `programFolder`.
QStringList trend_module_places(const QString &programFolder);

class TrendModuleLoader
{
public:
    explicit TrendModuleLoader(QStringList places) : loader_(std::move(places)) {}

    // The module, loaded on the first call; null when it cannot be loaded, with *error saying
    // why (the file looked for, the loader's own words). A failed load is tried again next time.
    // Once loaded, the module stays for the life of the process: its windows' code is in it.
    const TrendModule *module(QString *error = nullptr);

private:
    ModuleLoader loader_;
    const TrendModule *module_ = nullptr;
};

// The module, or null after telling the operator why it cannot be loaded.
const TrendModule *trend_module_or_tell(TrendModuleLoader &loader, AppContext &app);

} // namespace zt7
