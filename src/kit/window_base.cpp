#include "kit/window_base.h"

#include "kit/app_context.h"
#include "kit/twips.h"
#include "link/modulo1.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace zt7 {

ChildWindow::ChildWindow(AppContext &app, const QString &caption, int widthTwips, int heightTwips,
                         QWidget *parent)
    : Form(parent), app_(app)
{
    setWindowTitle(caption);
    // The window is in the application's font, the one the desktop gives; its layout, drawn for
    // the layouts' own font, scales with it, and so does its size.
    set_layout_scale(this, layout_scale_for(font()));
    set_layout_size(this, widthTwips, heightTwips);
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
        apply_toolbar_tooltips(*t.bar, t.table, Language::Italian);
}

void ChildWindow::cmdexit_Click()
{
    closeForm();
}

Language ChildWindow::language() const
{
    return app_.language;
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
    place_at(bar, at);
    build_keyed_toolbar(*bar, table);
    toolbars_.push_back({bar, table});
    return bar;
}

ChildWindow::UnitMenu ChildWindow::build_unit_menu(const QString &menuCaption, const Twips &at)
{
    UnitMenu m;
    m.menubar = new QMenuBar(this);
    place_at(m.menubar, at);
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
    // Paints now what changed since the last paint, as the event loop would once the handler
    // returns, and nothing else: no input or timer runs. Painting the whole window instead costs
    // milliseconds on the display for a large window, and a plan transfer refreshes after every
    // program, between two exchanges.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

} // namespace zt7
