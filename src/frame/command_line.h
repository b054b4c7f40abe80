#pragma once
// The program's own command-line options. --help and --version are answered before anything
// else and need no desktop: a packager or an installer asks them on a bare terminal, over ssh,
// in a build script. The other options are read once Qt has taken its own (-platform, -style,
// ...): see work_folder.h.

#include <QString>
#include <QStringList>

namespace zt7 {

enum class EarlyAnswer { None, Help, Version };

// arguments: the command line without the program name, as given. The first of --help, -h and
// --version decides; None when none is there.
EarlyAnswer early_answer(const QStringList &arguments);

// The options, for --help and after an unknown option; ends with a newline.
QString usage_text();
// "zt7remote VERSION" and a newline, for --version.
QString version_text();

} // namespace zt7
