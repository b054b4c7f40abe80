#pragma once
// The base of the child windows the main frame opens (Plan Setup, Download, Real Time, the
// satellite locator, Configuration): what each of them does around its own controls.
//
//  - Built with its caption and its client area in twips, in the application's font; its layout
//    and its size scale from the layouts' own font to that one (shell/twips.h).
//  - Form_Load runs once when the frame opens it, always in this order:
//        load_lists()            the window fills its lists;
//        set_italian_tooltips()  the tooltip and toolbar tables take the language in force now;
//        on_load()               the rest of the window's own load (what it sends, what it shows).
//  - Form_Activate runs each time it becomes the active window, right after the load included,
//    and calls on_activate(); never before the load has finished.
//  - Its tooltips (tooltip()) and toolbars (build_toolbar()) come from tables, English from the
//    start; the language in force when the window opens decides, and stays until it is opened
//    again (opened_language()).
//  - cmdexit_Click closes it; the Unit / Exit menu of the measuring windows is built here.

#include "core/language.h"
#include "kit/form.h"
#include "kit/keyed_toolbar.h"
#include "kit/layout.h"
#include "kit/toolbar_table.h"
#include "kit/tooltip_table.h"

#include <array>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace zt7 {

struct AppContext;

class ChildWindow : public Form
{
    Q_OBJECT
public:
    // caption: the window's title; width and height: its client area in twips.
    ChildWindow(AppContext &app, const QString &caption, int widthTwips, int heightTwips,
                QWidget *parent = nullptr);

    void Form_Load() final;
    void Form_Activate() final;
    // Does nothing unless the language in force is Italian; then puts the Italian texts of the
    // window's tooltip and toolbar tables on.
    void set_italian_tooltips();
    // Closes the window; nothing is sent and nothing is stored.
    void cmdexit_Click();

    // The language in force now, as every message box of the window reads it.
    Language language() const;
    // The language the window opened in: its tooltips are in it (English before it has loaded).
    Language opened_language() const { return opened_; }

    AppContext &app() { return app_; }

    // The Unit menu shared by the measuring windows: "dBuV" (checked), "dBmV", "dBm", and the
    // "&Exit" item, which runs cmdexit_Click. The window connects cmdlev itself.
    struct UnitMenu
    {
        QMenuBar *menubar = nullptr;
        QMenu *cmdmenu = nullptr;
        QMenu *cmdmeaunit = nullptr;
        std::array<QAction *, 3> cmdlev{};
        QAction *cmdexit = nullptr;
    };

protected:
    virtual void load_lists() {}
    virtual void on_load() {}
    virtual void on_activate() {}

    // A tooltip row: the English text goes on at once, the Italian one when the window opens in
    // Italian (nullptr: the English text in both).
    void tooltip(QWidget *control, const char *english, const char *italian = nullptr);
    // A toolbar from its table at a place in twips; its tooltips follow the window's language
    // when it opens. The table must outlive the window (a constexpr array at file scope).
    KeyedToolBar *build_toolbar(std::span<const ToolbarEntry> table, const Twips &at);
    // menuCaption is the menu's own caption ("Menu", "&Menu"); the items keep their captions in
    // both languages.
    UnitMenu build_unit_menu(const QString &menuCaption, const Twips &at);

    // One exchange through the transport: cmd_text := command; send_command.
    void send(const QString &command);
    // Paints at once what changed in the window, so what a long handler writes shows while it
    // runs.
    void refresh();

    TooltipTable &tooltips() { return tooltips_; }

private:
    struct Toolbar
    {
        KeyedToolBar *bar;
        std::span<const ToolbarEntry> table;
    };

    AppContext &app_;
    TooltipTable tooltips_;
    std::vector<Toolbar> toolbars_;
    Language opened_ = Language::English;
    bool loadDone_ = false;
};

} // namespace zt7
