#include "jobs/kept_settings.h"

#include "core/own_messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zt7 {

QString kept_settings_path()
{
    // As QSettings(IniFormat, UserScope, "zt7remote", "zt7remote") names it, without opening it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zt7remote/zt7remote.ini");
}

KeptSettings open_kept_settings(const QString &path)
{
    KeptSettings kept;
    kept.path = path;
    // A link is followed to what it names: a link to a regular file is read, one to a device or
    // a FIFO is not.
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        kept.refusal = KeptSettings::Refusal::NotAFile;
        return kept;
    }
    if (file.exists() && file.size() > kMaxSettingsBytes) {
        kept.refusal = KeptSettings::Refusal::TooLarge;
        kept.size = file.size();
        return kept;
    }
    kept.settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return kept;
}

QString kept_database_address(const KeptSettings &kept)
{
    return kept.settings ? kept.settings->value(QStringLiteral("database")).toString().trimmed() : QString();
}

QString settings_refusal_text(const KeptSettings &kept, Language language)
{
    const QString shown = QDir::toNativeSeparators(kept.path);
    switch (kept.refusal) {
    case KeptSettings::Refusal::None:
        break;
    case KeptSettings::Refusal::NotAFile:
        return own_message("settings_not_a_file", language).arg(shown);
    case KeptSettings::Refusal::TooLarge:
        return own_message("settings_too_large", language).arg(shown).arg(kept.size).arg(kMaxSettingsBytes);
    }
    return QString();
}

} // namespace zt7
