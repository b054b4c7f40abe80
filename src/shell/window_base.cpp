#include "shell/window_base.h"

#include "link/modulo1.h"
#include "shell/app_context.h"
#include "shell/twips.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zt7 {

ChildWindow::ChildWindow(AppContext &app, const QString &caption, int widthTwips, int heightTwips,
                         QWidget *parent)
    : Form(parent), app_(app)
{
    setWindowTitle(caption);
    resize(twipsSize(widthTwips, heightTwips));
    setMinimumSize(twipsSize(widthTwips, heightTwips));
    // The layouts were drawn for an 8-point system font; a larger one would cut the captions.
    QFont font8 = font();
    font8.setPointSize(8);
    setFont(font8);
}

void ChildWindow::Form_Load()
{
    load_lists();
    set_italian_tooltips();
    on_load();
    loadDone_ = true;
}

void ChildWindow::Form_Activate()
{
    // The frame activates a window only once it has loaded; a window that makes itself active
    // while it loads (showNow) gets its first activation after the load, not in the middle of it.
    if (!loadDone_)
        return;
    on_activate();
}

void ChildWindow::set_italian_tooltips()
{
    opened_ = language();
    if (opened_ != Language::Italian)
        return;
    tooltips_.apply(Language::Italian);
    for (const Toolbar &t : toolbars_)
        applyToolbarTooltips(*t.bar, t.table, Language::Italian);
}

void ChildWindow::cmdexit_Click()
{
    closeForm();
}

Language ChildWindow::language() const
{
    return languageOfColumn(app_.language);
}

void ChildWindow::tooltip(QWidget *control, const char *english, const char *italian)
{
    tooltips_.add(control, english, italian);
    // The row alone in English at once: the window's default until it opens.
    TooltipTable row;
    row.add(control, english);
    row.apply(Language::English);
}

KeyedToolBar *ChildWindow::build_toolbar(std::span<const ToolbarEntry> table, const Twips &at)
{
    auto *bar = new KeyedToolBar(this);
    bar->setIconSize(QSize(16, 16));
    bar->setGeometry(toPixels(at));
    buildToolbar(*bar, table);
    toolbars_.push_back({bar, table});
    return bar;
}

ChildWindow::UnitMenu ChildWindow::build_unit_menu(const QString &menuCaption, const Twips &at)
{
    UnitMenu m;
    m.menubar = new QMenuBar(this);
    m.menubar->setGeometry(toPixels(at));
    m.cmdmenu = m.menubar->addMenu(menuCaption);
    m.cmdmeaunit = m.cmdmenu->addMenu(QStringLiteral("&Unit"));
    const char *const units[] = {"dBuV", "dBmV", "dBm"};
    for (int i = 0; i < 3; ++i) {
        m.cmdlev[i] = m.cmdmeaunit->addAction(QString::fromLatin1(units[i]));
        m.cmdlev[i]->setCheckable(true);
    }
    m.cmdlev[0]->setChecked(true);
    m.cmdexit = m.cmdmenu->addAction(QStringLiteral("&Exit"));
    connect(m.cmdexit, &QAction::triggered, this, &ChildWindow::cmdexit_Click);
    return m;
}

void ChildWindow::send(const QString &command)
{
    app_.link.cmd_text = command;
    app_.link.send_command();
}

void ChildWindow::refresh()
{
    repaint();
}

} // namespace zt7
