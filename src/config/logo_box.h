#pragma once
// The logo box: a multi-line box that takes at most a given number of characters from the
// operator, typed, pasted or dropped alike. Text set from code is never cut; while it is longer
// than the limit the operator can shorten it but not make it longer.

#include <QPlainTextEdit>

namespace zt7 {

class LogoBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LogoBox(QWidget *parent = nullptr);
    void setMaxChars(int n) { maxChars_ = n; }
    int maxChars() const { return maxChars_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // How many characters an edit may put in place of the selection.
    qsizetype room() const;

    int maxChars_ = 0;
};

} // namespace zt7
