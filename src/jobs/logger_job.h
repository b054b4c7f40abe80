#pragma once
// The Download window's exchanges with the instrument's data logger, without the window, and
// the listing it keeps. The window sends "DEVICE 0" each time it becomes active; a download,
// opened from the command line, is the window opened and its button pressed: "DEVICE 0", then
// the listing command. The window and the command-line program both use these commands and
// these bytes.

#include <QByteArray>
#include <QString>

namespace zt7 {

class Modulo1;

enum class LoggerJob {
    DownloadAll,  // "DATAOUT"
    DownloadLast, // "DATALASTOUT"
    LogNow,       // "DATAIN"
    DeleteLast,   // "DATADELLAST"
    DeleteAll,    // "DATADELALL"
};

QString logger_command(LoggerJob job);

// Sends the job's command; true when its answer came (reply_text then holds the listing for a
// download).
bool run_logger_job(Modulo1 &link, LoggerJob job);
// The same for a listing (the two downloads), whose answer stays bytes in the transport, to be
// taken with Modulo1::take_reply_bytes(): a listing of megabytes is never decoded into text.
bool run_logger_listing(Modulo1 &link, LoggerJob job);

// The bytes the Download window saves as a .dwl after a download whose reply this is: the
// listing of the bytes its temporary file holds, each line with CR LF, then one more CR LF.
QByteArray downloaded_listing_bytes(const QString &reply);
QByteArray downloaded_listing_bytes(QByteArray reply);

} // namespace zt7
