/*
 * Stateless rules for a logger download: naming the temporary file, ending its bytes, and
 * completing or recognising .dwl names.
 */
#include "jobs/logger_rules.h"

#include <QFileInfo>

namespace zt7 {

QString temp_file_name_of(const QString &typed)
{
    return typed.toUpper();
}

bool temp_file_name_usable(const QString &name, const QString &databaseName)
{
    if (name.trimmed().isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return name.compare(databaseName, Qt::CaseInsensitive) != 0;
}

QByteArray temp_file_bytes(const QString &reply)
{
    return temp_file_bytes(reply.toLatin1());
}

QByteArray temp_file_bytes(QByteArray reply)
{
    reply.append("\r\n");
    return reply;
}

QString dwl_save_name(const QString &chosen)
{
    // An empty name stays empty instead of becoming ".dwl". "run.txt" is kept, while "run" becomes
    // "run.dwl".
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QLatin1String(".dwl");
}

bool is_dwl_file(const QString &fileName)
{
    // suffix() is what follows the last dot, so "a.DWL" matches and "a.dwl.bak" does not.
    return QFileInfo(fileName).suffix().compare(QLatin1String("dwl"), Qt::CaseInsensitive) == 0;
}

} // namespace zt7
