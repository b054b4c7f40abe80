/*
 * Finds a library in a list of places, loads it on first use and keeps its entry address.
 * ModuleLines calls that entry once for a LineProvider, and its three line functions ask
 * provider() first, returning null when there is none.
 */
#include "frame/module_loader.h"

#include <QDir>
#include <QFileInfo>

namespace zt7 {

QStringList module_places(const QString &programFolder, const QString &file)
{
    // From /usr/bin the second place cleans to /usr/lib/zt7remote/modules/ and the file name.
    const QDir dir(programFolder);
    return {QDir::cleanPath(dir.filePath(file)),
            QDir::cleanPath(dir.filePath(QStringLiteral("../lib/zt7remote/modules/") + file))};
}

QFunctionPointer ModuleLoader::entry(const char *entry, QString *error)
{
    // The kept address is returned without comparing names, so one loader serves one entry
    // function.
    if (entry_)
        return entry_;
    QString why;
    for (const QString &place : places_) {
        if (!QFileInfo::exists(place))
            continue;
        library_.setFileName(place);
        if (!library_.load()) {
            // A file that exists but does not load ends the search, so its own error is reported.
            why = library_.errorString();
            break;
        }
        entry_ = library_.resolve(entry);
        if (!entry_) {
            // Read before unload(), which can replace the error text.
            why = library_.errorString();
            library_.unload();
            break;
        }
        return entry_;
    }
    // An empty `why` means no place had the file, so the places themselves are listed.
    if (error)
        *error = why.isEmpty() ? places_.join(QStringLiteral(", ")) : why;
    return nullptr;
}

LineProvider *ModuleLines::provider(QString *why)
{
    if (!provider_) {
        QString error;
        if (const auto entry =
                reinterpret_cast<zt7_lines_module_fn>(loader_.entry(lines_module_entry, &error)))
            provider_ = entry();
        else if (why)
            *why = QStringLiteral("the program's line module cannot be loaded (%1)").arg(error);
    }
    return provider_;
}

std::unique_ptr<NetworkLine> ModuleLines::networkLine(QString *why)
{
    LineProvider *lines = provider(why);
    return lines ? lines->networkLine(why) : nullptr;
}

std::unique_ptr<DeviceLine> ModuleLines::serialLine(QString *why)
{
    LineProvider *lines = provider(why);
    return lines ? lines->serialLine(why) : nullptr;
}

std::unique_ptr<PortInfoService> ModuleLines::portInfo(QString *why)
{
    LineProvider *lines = provider(why);
    return lines ? lines->portInfo(why) : nullptr;
}

} // namespace zt7
