#pragma once
// The program's modules: libraries of its own that it loads by their path the first time their
// work is needed, so that the libraries they bring are not loaded while the program starts. A
// module is looked for beside the program (the build tree) and in ../lib/zt7remote/modules/ from
// it (where the package installs it). Once loaded, a module stays for the life of the process:
// the objects it made have their code in it.

#include "link/line_provider.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace zt7 {

// Where a module called `file` is looked for, in order, for a program in `programFolder`.
QStringList module_places(const QString &programFolder, const QString &file);

class ModuleLoader
{
public:
    explicit ModuleLoader(QStringList places) : places_(std::move(places)) {}

    // The address of the module's extern "C" function `entry`, the module loaded on the first
    // call; null when it cannot be loaded, with *error saying why (the file looked for, the
    // loader's own words). A failed load is tried again next time.
    QFunctionPointer entry(const char *entry, QString *error = nullptr);

private:
    QStringList places_;
    QLibrary library_;
    QFunctionPointer entry_ = nullptr;
};

// The lines of the lines module (link/line_provider.h), loaded when a port choice first needs
// the network line or Qt's serial port, or the port window first lists the machine's adapters.
class ModuleLines final : public LineProvider
{
public:
    explicit ModuleLines(QStringList places) : loader_(std::move(places)) {}

    std::unique_ptr<NetworkLine> networkLine(QString *why) override;
    std::unique_ptr<DeviceLine> serialLine(QString *why) override;
    std::unique_ptr<PortInfoService> portInfo(QString *why) override;

private:
    LineProvider *provider(QString *why);

    ModuleLoader loader_;
    LineProvider *provider_ = nullptr;
};

} // namespace zt7
