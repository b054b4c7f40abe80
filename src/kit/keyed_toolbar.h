#pragma once
// A toolbar whose buttons are found by key text or by number from 1, separators counted, as
// the windows' dispatch and their tooltip switching expect.

#include <QIcon>
#include <QToolBar>
#include <QVector>

class QAction;

namespace zt7 {

class KeyedToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KeyedToolBar(QWidget *parent = nullptr);

    // Appends a keyed button (an empty key makes a button without key, picture or tooltip). The
    // button's accessible name is the tooltip it is built with.
    QAction *addButton(const QString &key, const QString &tooltip, const QIcon &icon = QIcon());
    void addSeparatorButton();

    int count() const { return int(buttons_.size()); }
    // Button by number from 1 or by key; nullptr when there is none (or it is a separator).
    QAction *button(int index) const;
    QAction *button(const QString &key) const;
    QString key(int index) const;
    int indexOf(const QString &key) const;

    QString tooltip(int index) const;
    void setTooltip(int index, const QString &text);
    void setTooltip(const QString &key, const QString &text);
    void setButtonEnabled(int index, bool on);
    void setButtonEnabled(const QString &key, bool on);
    bool isButtonEnabled(int index) const;
    void setButtonVisible(int index, bool on);
    void setButtonVisible(const QString &key, bool on);
    bool isButtonVisible(int index) const;

    // Presses a button as the operator would (disabled or hidden buttons do nothing).
    void click(const QString &key);

signals:
    void buttonClick(const QString &key, int index);

private:
    struct Entry
    {
        QString key;
        QAction *action = nullptr;
        bool separator = false;
    };
    QVector<Entry> buttons_;
};

} // namespace zt7
