#pragma once
// The Configuration window: reads and sets the instrument's logo, and shows the instrument's
// time and date. English texts only.

#include "config/logo_box.h"
#include "kit/keyed_toolbar.h"
#include "kit/window_base.h"

#include <QLabel>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace zt7 {

class config_set : public ChildWindow
{
    Q_OBJECT
public:
    explicit config_set(AppContext &app, QWidget *parent = nullptr);

    static constexpr int LogoMaxChars = 80;

    // Enter writes the box's first line as the logo and reads it back; the key itself is taken.
    void logo_txt_KeyPress(int &key);
    void Toolbar1_ButtonClick(const QString &key);
    // Fills the box with the logo the instrument holds (at most LogoMaxChars of the answer); an
    // exchange that did not take place leaves the box as it was.
    void read_logo();
    // Asks the instrument its time and date and shows both in one box.
    void show_time();

    KeyedToolBar *Toolbar1 = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *cmdmenu = nullptr;
    QAction *cmdexit = nullptr;
    QLabel *Label1 = nullptr;
    LogoBox *logo_txt = nullptr;

private:
    // The logo a job read back into the box; nothing read leaves the box as it was.
    void show_logo(const std::optional<QString> &logo);
};

} // namespace zt7
