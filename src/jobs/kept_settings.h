#pragma once
// The settings the program keeps from one run to the next (the adapters assigned to port
// numbers, the report's header block), in ~/.config/zt7remote/zt7remote.ini. The file is read
// at start-up, before any window shows, so it is read only when it is a regular file of a size
// such settings can have: a FIFO there would block the start for ever, a device or a huge file
// would fill memory. Otherwise the program starts without them and says why, once.

#include "core/language.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace zt7 {

struct KeptSettings
{
    enum class Refusal { None, NotAFile, TooLarge };

    QString path;
    // Empty when the file was not read; the port map then keeps assignments for this run only.
    std::unique_ptr<QSettings> settings;
    Refusal refusal = Refusal::None;
    qint64 size = 0; // of the file, when it was too large
};

// Ten assignments by stable name and the report's header block take a few kilobytes at most.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

// Where QSettings keeps this program's settings for the user.
QString kept_settings_path();

// Opens the settings at path unless the file there is not one to read. A missing file is made
// when the first assignment is written.
KeptSettings open_kept_settings(const QString &path);

// The server address of the plan database kept as "database" (postgresql://...), trimmed; empty
// when there is none, or no settings were read. The program only reads it: it is the operator's.
QString kept_database_address(const KeptSettings &kept);

// Why the file was not read, for the operator in the language; empty when it was.
QString settings_refusal_text(const KeptSettings &kept, Language language);

} // namespace zt7
