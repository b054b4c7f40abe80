#include "config/config_set.h"

#include "config/config_rules.h"
#include "instrument/commands.h"
#include "instrument/replies.h"
#include "link/modulo1.h"
#include "shell/app_context.h"
#include "shell/dialogs.h"
#include "shell/own_messages.h"
#include "shell/toolbar_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace zt7 {

namespace {

constexpr ToolbarEntry toolButtons[] = {
    toolbarButton("logo", "Instrument Logo", nullptr, QStyle::SP_FileDialogContentsView), // 1
    toolbarButton("time", "Instrument Time e Date", nullptr, QStyle::SP_BrowserReload),   // 2
};

const QString configTitle()
{
    return QStringLiteral("Configuration");
}

} // namespace

config_set::config_set(AppContext &app, QWidget *parent) : ChildWindow(app, configTitle(), 6600, 2400, parent)
{
    menubar = new QMenuBar(this);
    menubar->setGeometry(toPixels({0, 0, 900, 420}));
    cmdmenu = menubar->addMenu(QStringLiteral("&Menu"));
    cmdexit = cmdmenu->addAction(QStringLiteral("&Exit"));
    Toolbar1 = build_toolbar(toolButtons, {900, 0, 5700, 420});

    Label1 = makeLabel(this, QStringLiteral("Logo:"), {120, 600, 900, 255});
    logo_txt = new LogoBox(this);
    logo_txt->setGeometry(toPixels({120, 900, 6360, 1320}));
    logo_txt->setMaxChars(LogoMaxChars);
    tooltip(logo_txt, "Instrument Logo");

    connect(cmdexit, &QAction::triggered, this, &config_set::cmdexit_Click);
    connect(Toolbar1, &KeyedToolBar::buttonClick, this, &config_set::Toolbar1_ButtonClick);
    installKeyPress(logo_txt, [this](int &key) { logo_txt_KeyPress(key); });
}

void config_set::logo_txt_KeyPress(int &key)
{
    if (key != 13)
        return;
    // Taken here: a line break left in the box would make the next Enter send an empty logo.
    key = 0;
    const QString text = logo_txt->toPlainText();
    const QString first = logo_first_line(text);
    if (first != text)
        logo_txt->setPlainText(first);
    const QString logo = logo_to_send(first);
    if (!logo_sendable(logo)) {
        app().dialogs.messageBox(own_message("logo_refused", app().language), configTitle(), MsgButtons::Ok,
                                 MsgIcon::Exclamation);
        return;
    }
    send(cmd::logo(logo));
    if (!app().link.last_exchange_done())
        return;
    read_logo();
}

void config_set::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("logo"))
        read_logo();
    else if (key == QLatin1String("time"))
        show_time();
}

void config_set::read_logo()
{
    send(cmd::logo_query());
    if (app().link.last_exchange_done())
        logo_txt->setPlainText(app().link.reply_text);
}

void config_set::show_time()
{
    Modulo1 &link = app().link;
    send(cmd::time_query());
    const bool timeRead = link.last_exchange_done();
    const QString time = clock_text(link.reply_text);
    if (timeRead)
        send(cmd::date_query());
    if (!timeRead || !link.last_exchange_done()) {
        app().dialogs.messageBox(own_message("clock_not_read", app().language), configTitle());
        return;
    }
    const QString date = clock_text(link.reply_text);
    app().dialogs.messageBox(own_message("clock_shown", app().language).arg(time, date), configTitle());
}

} // namespace zt7
