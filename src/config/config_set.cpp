/*
 * Lets the operator read and set the instrument's logo and see its clock, in one small window. The
 * constructor builds the menu, toolbar and logo box and ties their signals to the handlers. Enter
 * in the box takes the path with a check: the text is cut to its first line, judged, then written,
 * and the box is filled from the answer. The toolbar's two buttons go straight to a query over the
 * link. Both logo paths end in show_logo, so the box changes only when a job brought a logo back.
 */
#include "config/config_set.h"

#include "core/own_messages.h"
#include "instrument/commands.h"
#include "instrument/line_charset.h"
#include "instrument/replies.h"
#include "jobs/clock_logo.h"
#include "jobs/config_rules.h"
#include "kit/app_context.h"
#include "kit/dialogs.h"
#include "kit/toolbar_table.h"
#include "link/modulo1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace zt7 {

namespace {

// The first text of each entry is the key that Toolbar1_ButtonClick compares against. A key
// changed here must be changed there too, or its button does nothing.
constexpr ToolbarEntry toolButtons[] = {
    toolbar_button("logo", "Instrument Logo", nullptr, QStyle::SP_FileDialogContentsView), // 1
    toolbar_button("time", "Instrument Time e Date", nullptr, QStyle::SP_BrowserReload),   // 2
};

const QString configTitle()
{
    return QStringLiteral("Configuration");
}

} // namespace

config_set::config_set(AppContext &app, QWidget *parent) : ChildWindow(app, configTitle(), 6600, 2400, parent)
{
    menubar = new QMenuBar(this);
    // The menu bar covers 0 to 900 and the toolbar 900 to 900 + 5700 = 6600, the width given to
    // ChildWindow, so the two share one row of height 420 without overlapping.
    place_at(menubar, {0, 0, 900, 420});
    cmdmenu = menubar->addMenu(QStringLiteral("&Menu"));
    cmdexit = cmdmenu->addAction(QStringLiteral("&Exit"));
    Toolbar1 = build_toolbar(toolButtons, {900, 0, 5700, 420});

    Label1 = make_label(this, QStringLiteral("Logo:"), {120, 600, 900, 255});
    logo_txt = new LogoBox(this);
    place_at(logo_txt, {120, 900, 6360, 1320});
    // This bounds only what the operator enters. Text set from code passes the box uncut, which is
    // why show_logo cuts to the same limit itself.
    logo_txt->setMaxChars(LogoMaxChars);
    tooltip(logo_txt, "Instrument Logo");

    connect(cmdexit, &QAction::triggered, this, &config_set::cmdexit_Click);
    connect(Toolbar1, &KeyedToolBar::buttonClick, this, &config_set::Toolbar1_ButtonClick);
    // The handler gets the key by reference, so that logo_txt_KeyPress can take a key by setting
    // it to 0.
    install_key_press(logo_txt, [this](int &key) { logo_txt_KeyPress(key); });
}

// Keys other than 13 (Enter) pass through untouched. For Enter the steps are: take the key, reduce
// the box to its first line, check the logo, and only then write it.
void config_set::logo_txt_KeyPress(int &key)
{
    if (key != 13)
        return;
    // Taken here: a line break left in the box would make the next Enter send an empty logo.
    key = 0;
    const QString text = logo_txt->toPlainText();
    const LogoToSend out = logo_to_send_of(text);
    // The box is reduced before the check, so a refused logo also leaves just its first line:
    // "ABC", a break and "DEF" become "ABC". A box already holding one line is not set again,
    // because setPlainText would move the cursor to the start and drop the undo history.
    if (out.firstLine != text)
        logo_txt->setPlainText(out.firstLine);
    // Both refusals return before write_logo, so nothing goes to the instrument; Ok is the case
    // that reaches the write.
    switch (out.check) {
    case LogoToSend::Check::HoldsError:
        app().dialogs.messageBox(own_message("logo_refused", app().language), configTitle(), MsgButtons::Ok,
                                 MsgIcon::Exclamation);
        return;
    case LogoToSend::Check::NotCarried:
        app().dialogs.messageBox(
            own_message("text_not_carried", app().language).arg(character_named(out.logo, out.at)),
            configTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    case LogoToSend::Check::Ok:
        break;
    }
    // The box is filled from what write_logo returns, not from what was typed. If it returns
    // nothing, the typed line stays and can be sent again with Enter.
    show_logo(write_logo(app().link, out.logo));
}

// A key that matches neither name is ignored.
void config_set::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("logo"))
        read_logo();
    else if (key == QLatin1String("time"))
        show_time();
}

void config_set::read_logo()
{
    // The zt7:: prefix is needed: inside the class the plain name finds this member, which takes
    // no link and hides the job's function.
    show_logo(zt7::read_logo(app().link));
}

void config_set::show_logo(const std::optional<QString> &logo)
{
    // The box holds no more than its limit, and laying out a babbling answer of megabytes would
    // hold the window for minutes; the line trace keeps what came.
    if (logo)
        logo_txt->setPlainText(logo->left(LogoMaxChars));
}

void config_set::show_time()
{
    const ClockReading clock = read_clock(app().link);
    // Without a reading the method stops here, so the time and date fields are used only when read
    // is true.
    if (!clock.read) {
        app().dialogs.messageBox(own_message("clock_not_read", app().language), configTitle());
        return;
    }
    // Giving both values to one arg call fills %1 and %2 in a single pass, so a percent sign
    // followed by a digit in the time text is not taken for a marker.
    app().dialogs.messageBox(own_message("clock_shown", app().language).arg(clock.time, clock.date),
                             configTitle());
}

} // namespace zt7
