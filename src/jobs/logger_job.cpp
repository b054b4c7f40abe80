/*
 * Turns a logger job into its command, runs it over the link, and shapes a download's reply into
 * .dwl bytes. Both runners set cmd_text before sending and return last_exchange_done(); they
 * differ in calling send_command() or send_listing().
 */
#include "jobs/logger_job.h"

#include "instrument/commands.h"
#include "jobs/listing.h"
#include "jobs/logger_rules.h"
#include "link/modulo1.h"

#include <limits>

namespace zt7 {

QString logger_command(LoggerJob job)
{
    switch (job) {
    case LoggerJob::DownloadAll:
        return cmd::dataout();
    case LoggerJob::DownloadLast:
        return cmd::datalastout();
    case LoggerJob::LogNow:
        return cmd::datain();
    case LoggerJob::DeleteLast:
        return cmd::datadellast();
    case LoggerJob::DeleteAll:
        return cmd::datadelall();
    }
    return QString();
}

bool run_logger_job(Modulo1 &link, LoggerJob job)
{
    link.cmd_text = logger_command(job);
    link.send_command();
    return link.last_exchange_done();
}

bool run_logger_listing(Modulo1 &link, LoggerJob job)
{
    link.cmd_text = logger_command(job);
    link.send_listing();
    return link.last_exchange_done();
}

QByteArray downloaded_listing_bytes(QByteArray reply)
{
    // temp_file_bytes() adds a CR LF first, so the reply "A" becomes one ended line and dwlBytes()
    // gives "A" with two CR LFs. A reply "A" already ended gains an empty line, giving three.
    return Listing::fromBytes(temp_file_bytes(std::move(reply)), std::numeric_limits<qsizetype>::max())
        .dwlBytes();
}

QByteArray downloaded_listing_bytes(const QString &reply)
{
    // As the window shows it from the bytes of its temporary file, without the box's limit.
    return Listing::fromBytes(temp_file_bytes(reply), std::numeric_limits<qsizetype>::max()).dwlBytes();
}

} // namespace zt7
