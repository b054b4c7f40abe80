#pragma once
// Message boxes, the input box, the form box, the file dialogs and the beep, behind one seam so that tests
// answer them from a queue and read back what was asked.

#include <QString>
#include <QVector>

namespace zt7 {

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgIcon { None, Exclamation, Stop };
enum class MsgResult { Ok, Cancel, Yes, No };

// One line of a form box: its caption (also the accessible name of its entry box), the text it
// proposes when the box opens and, after OK, the text typed, and the most characters it takes.
struct FormLine
{
    QString caption;
    QString text;
    int maxChars = 200;
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual MsgResult messageBox(const QString &text, const QString &title,
                                 MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) = 0;
    // Returns the typed text; empty on Cancel.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &proposed) = 0;
    // A small form: one entry box under each line's caption, OK and Cancel. True on OK, with the
    // typed texts in lines; false on Cancel, lines as they were.
    virtual bool formBox(const QString &title, QVector<FormLine> &lines) = 0;
    // filter is written "(*.log)|*.log": description, bar, pattern. On a choice the full name is
    // written into fileName and true returned; on Cancel fileName keeps its value and false returns.
    // The open dialog takes only a file that exists; the save dialog also a new name, and asks
    // before it lets an existing file be overwritten.
    virtual bool openFile(const QString &filter, QString &fileName) = 0;
    virtual bool saveFile(const QString &filter, QString &fileName) = 0;
    // A file to append to: an existing one or a new name, with no question about overwriting,
    // since nothing in the file is lost (the measurement log).
    virtual bool openOrNewFile(const QString &filter, QString &fileName) = 0;
    virtual void beep() = 0;
};

} // namespace zt7
