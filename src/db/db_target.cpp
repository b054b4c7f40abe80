/*
 * Turns the text naming the plan database into a DatabaseTarget, and a target back into text for
 * display. parse_database_location() hands texts with a PostgreSQL scheme to
 * parse_server_address() and takes other non-empty ones as file paths. The server parser cuts the
 * address at its delimiters first and percent-decodes the parts afterwards, so an encoded
 * delimiter stays inside its part. Failures come back as TargetParse::error with an empty target;
 * nothing here opens a file or a connection.
 */
#include "db/db_target.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cctype>

namespace zt7 {

namespace {

const QString schemeLong = QStringLiteral("postgresql://");
const QString schemeShort = QStringLiteral("postgres://");

// %XX sequences as UTF-8, as libpq reads them; false for a broken one.
bool decoded(const QString &text, QString *out)
{
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%')
            continue;
        // The two digits must lie inside the text: in "a%4" the % is at 1, and 1 + 2 reaches the
        // size 3, so it is refused. The uchar casts matter because isxdigit() is undefined for the
        // negative chars that UTF-8 bytes can be.
        if (i + 2 >= bytes.size() || !isxdigit(uchar(bytes[i + 1])) || !isxdigit(uchar(bytes[i + 2])))
            return false;
    }
    *out = QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
    return true;
}

// toInt() would accept "+5432", hence the separate test for the sign. An empty text fails too, so
// "db:" is refused. *port is written only on success, and 0 keeps its meaning of "not given".
bool portOf(const QString &text, int *port)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > 65535 || text.startsWith(QLatin1Char('+')))
        return false;
    *port = n;
    return true;
}

// Encodes what the URI form would read as one of its delimiters.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The text with a password it holds replaced by ***: a refusal quotes the address, and the
// password must not reach the screen or a log through it.
QString withoutPassword(const QString &text)
{
    QString out = text;
    const qsizetype start = out.indexOf(QStringLiteral("://"));
    if (start >= 0) {
        const qsizetype from = start + 3;
        qsizetype end = out.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = out.size();
        const qsizetype at = out.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= from) {
            const qsizetype colon = out.indexOf(QLatin1Char(':'), from);
            if (colon >= 0 && colon < at)
                out.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        }
    }
    static const QRegularExpression parameter(QStringLiteral("([?&]password=)[^&]*"));
    out.replace(parameter, QStringLiteral("\\1***"));
    return out;
}

} // namespace

DatabaseTarget DatabaseTarget::file(const QString &path)
{
    DatabaseTarget t;
    t.engine = DbEngine::File;
    t.filePath = path;
    return t;
}

QString DatabaseTarget::shown() const
{
    if (engine == DbEngine::File)
        return QDir::toNativeSeparators(filePath);
    QString text = schemeLong;
    if (!user.isEmpty())
        text += encoded(user) + QLatin1Char('@');
    // An IPv6 address goes in brackets, as its own colons would otherwise read as the start of a
    // port.
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : encoded(host);
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + encoded(database);
    if (!socketFolder.isEmpty())
        text += QStringLiteral("?host=") + socketFolder;
    return text;
}

bool is_server_address(const QString &text)
{
    return text.startsWith(schemeLong, Qt::CaseInsensitive) ||
           text.startsWith(schemeShort, Qt::CaseInsensitive);
}

TargetParse parse_server_address(const QString &text)
{
    TargetParse result;
    const auto refuse = [&](const QString &why) {
        // Both texts go into one arg() call: with chained calls, a %2 inside the quoted address
        // would be taken for a place marker.
        result.error =
            QStringLiteral("%1 is not a database server address: %2").arg(withoutPassword(text), why);
        return result;
    };
    QString rest;
    if (text.startsWith(schemeLong, Qt::CaseInsensitive))
        rest = text.mid(schemeLong.size());
    else if (text.startsWith(schemeShort, Qt::CaseInsensitive))
        rest = text.mid(schemeShort.size());
    else
        return refuse(QStringLiteral("it does not begin with postgresql://"));

    DatabaseTarget t;
    t.engine = DbEngine::Server;

    QString query;
    // The query goes first because a socket folder in it has slashes of its own.
    // "ann@db:5433/plans?host=/run/pg" gives the query "host=/run/pg", then the path "plans", and
    // leaves "ann@db:5433".
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString path;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        path = rest.mid(slash + 1);
        rest.truncate(slash);
    }
    // rest is now [user@][host][:port]
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userSpec = rest.left(at);
        rest = rest.mid(at + 1);
        // Tested before decoding: a user name may hold a colon written as %3A, while a plain one
        // marks a password, even an empty one.
        if (userSpec.contains(QLatin1Char(':'))) {
            return refuse(QStringLiteral("it holds a password; give the password in ~/.pgpass or in "
                                         "PGPASSWORD instead"));
        }
        if (!decoded(userSpec, &t.user))
            return refuse(QStringLiteral("the user name has a broken %-sequence"));
    }
    if (rest.contains(QLatin1Char(',')))
        return refuse(QStringLiteral("it names more than one server"));
    QString hostPart = rest;
    QString portPart;
    if (hostPart.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(QStringLiteral("the address in [ ] is not closed"));
        // close counts from the opening bracket, so the port is taken before hostPart is
        // overwritten. "[::1]:5433" has close at 4 and gives ":5433" and "::1".
        portPart = hostPart.mid(close + 1);
        hostPart = hostPart.mid(1, close - 1);
        if (!portPart.isEmpty() && !portPart.startsWith(QLatin1Char(':')))
            return refuse(QStringLiteral("something follows the address in [ ]"));
        portPart = portPart.mid(1);
        t.host = hostPart;
    } else {
        if (const qsizetype colon = hostPart.indexOf(QLatin1Char(':')); colon >= 0) {
            portPart = hostPart.mid(colon + 1);
            hostPart.truncate(colon);
        }
        if (!decoded(hostPart, &t.host))
            return refuse(QStringLiteral("the host name has a broken %-sequence"));
    }
    if (rest.contains(QLatin1Char(':')) && !portOf(portPart, &t.port))
        return refuse(QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(portPart));

    if (!decoded(path, &t.database))
        return refuse(QStringLiteral("the database name has a broken %-sequence"));

    if (!query.isEmpty()) {
        // Split before decoding, so %26 in a value does not end it. An empty piece, as a trailing
        // & leaves, has no = and is refused.
        for (const QString &pair : query.split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? pair : pair.left(eq);
            QString value;
            if (eq < 0 || !decoded(pair.mid(eq + 1), &value))
                return refuse(QStringLiteral("the parameter \"%1\" has no readable value").arg(pair));
            if (key == QLatin1String("host")) {
                // A value given here replaces the host before the path; a folder is kept apart,
                // and connectServer() prefers it to the host.
                if (value.startsWith(QLatin1Char('/')))
                    t.socketFolder = value;
                else
                    t.host = value;
            } else if (key == QLatin1String("port")) {
                if (!portOf(value, &t.port))
                    return refuse(
                        QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(value));
            } else if (key == QLatin1String("password")) {
                return refuse(QStringLiteral("it holds a password; give the password in ~/.pgpass or in "
                                             "PGPASSWORD instead"));
            } else {
                return refuse(QStringLiteral("the parameter \"%1\" is not one this program takes (host, "
                                             "port)")
                                  .arg(key));
            }
        }
    }
    if (t.database.isEmpty())
        return refuse(QStringLiteral("it names no database (postgresql://HOST/DBNAME)"));
    // The target is set only here, after the last check, so a refusal never carries a half-read
    // one.
    result.target = t;
    return result;
}

// A faulty server address comes back as an error and is never tried as a file name.
TargetParse parse_database_location(const QString &text)
{
    if (is_server_address(text))
        return parse_server_address(text);
    TargetParse result;
    if (text.isEmpty()) {
        result.error = QStringLiteral("no database file or server address was given");
        return result;
    }
    result.target = DatabaseTarget::file(text);
    return result;
}

} // namespace zt7
