#include "kit/keyed_toolbar.h"

#include <QAction>

namespace zt7 {

KeyedToolBar::KeyedToolBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction *KeyedToolBar::addButton(const QString &key, const QString &tooltip, const QIcon &icon)
{
    if (key.isEmpty()) {
        // A spacing button: present and counted, but it shows and does nothing. It is a plain
        // gap of a button's size, so that a screen reader finds no nameless button there.
        auto *gap = new QWidget(this);
        gap->setFixedSize(iconSize() + QSize(6, 6));
        QAction *a = addWidget(gap);
        a->setEnabled(false);
        buttons_.push_back({key, a, false});
        return a;
    }
    QAction *a = addAction(icon, key);
    a->setToolTip(tooltip);
    a->setObjectName(key);
    // The button is named by the tooltip it is built with, not by its key: that name stays when
    // the tooltip later changes language or tells a state.
    if (QWidget *w = widgetForAction(a)) {
        if (!tooltip.isEmpty())
            w->setAccessibleName(tooltip);
        // A toolbar leaves its buttons to the mouse; the windows' commands live here, so Tab
        // must reach them too (Space presses the button that has the focus).
        w->setFocusPolicy(Qt::TabFocus);
    }
    const int index = int(buttons_.size()) + 1;
    buttons_.push_back({key, a, false});
    connect(a, &QAction::triggered, this, [this, key, index] { emit buttonClick(key, index); });
    return a;
}

void KeyedToolBar::addSeparatorButton()
{
    QAction *a = addSeparator();
    buttons_.push_back({QString(), a, true});
}

QAction *KeyedToolBar::button(int index) const
{
    if (index < 1 || index > buttons_.size() || buttons_[index - 1].separator)
        return nullptr;
    return buttons_[index - 1].action;
}

QAction *KeyedToolBar::button(const QString &key) const
{
    return button(indexOf(key));
}

QString KeyedToolBar::key(int index) const
{
    if (index < 1 || index > buttons_.size())
        return QString();
    return buttons_[index - 1].key;
}

int KeyedToolBar::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < buttons_.size(); ++i)
        if (!buttons_[i].separator && buttons_[i].key == key)
            return i + 1;
    return 0;
}

QString KeyedToolBar::tooltip(int index) const
{
    QAction *a = button(index);
    return a ? a->toolTip() : QString();
}

void KeyedToolBar::setTooltip(int index, const QString &text)
{
    if (QAction *a = button(index))
        a->setToolTip(text);
}

void KeyedToolBar::setTooltip(const QString &key, const QString &text)
{
    setTooltip(indexOf(key), text);
}

void KeyedToolBar::setButtonEnabled(int index, bool on)
{
    if (QAction *a = button(index))
        a->setEnabled(on);
}

void KeyedToolBar::setButtonEnabled(const QString &key, bool on)
{
    setButtonEnabled(indexOf(key), on);
}

bool KeyedToolBar::isButtonEnabled(int index) const
{
    QAction *a = button(index);
    return a && a->isEnabled();
}

void KeyedToolBar::setButtonVisible(int index, bool on)
{
    if (index >= 1 && index <= buttons_.size())
        buttons_[index - 1].action->setVisible(on);
}

void KeyedToolBar::setButtonVisible(const QString &key, bool on)
{
    setButtonVisible(indexOf(key), on);
}

bool KeyedToolBar::isButtonVisible(int index) const
{
    return index >= 1 && index <= buttons_.size() && buttons_[index - 1].action->isVisible();
}

void KeyedToolBar::click(const QString &key)
{
    QAction *a = button(key);
    if (a && a->isEnabled() && a->isVisible())
        a->trigger();
}

} // namespace zt7
