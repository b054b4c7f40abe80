/*
 * Builds a lookup from device path to link name by resolving the links of one folder.
 */
#include "link/port_info.h"

#include <QDir>
#include <QFileInfo>

namespace zt7 {

QHash<QString, QString> stable_names_in(const QString &folder)
{
    QHash<QString, QString> names;
    const QFileInfoList links =
        QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath(); // empty when the link is dangling
        // Links come sorted by name, so of two leading to one device the first stays.
        if (!target.isEmpty() && !names.contains(target))
            names.insert(target, link.fileName());
    }
    return names;
}

} // namespace zt7
