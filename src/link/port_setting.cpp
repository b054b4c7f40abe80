/*
 * Lets the operator pick a port and probes it at once. A choice sets the number on the port, tries
 * to open it, then hands over to the transport, which sends two queries; the first reply decides
 * the connection label, the second goes to the frame caption and the locator button. The port and
 * the transport share one line, so the trial open is closed before the first query.
 */
#include "link/port_setting.h"

#include "instrument/firmware_rules.h"
#include "link/formats.h"
#include "link/link_view.h"
#include "link/modulo1.h"
#include "link/port_host.h"
#include "link/serial_port_service.h"

#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace zt7 {

namespace {

// The state brings its own leading blank: 3 with " Connected" gives "RS232 ComPort 3 Connected".
QString portCaption(int n, const char *state)
{
    return QStringLiteral("RS232 ComPort") + format_pattern(n, QStringLiteral(" 0")) + QLatin1String(state);
}

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

} // namespace

port_setting::port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                           QWidget *parent)
    : Form(parent), porta(new QComboBox(this)), cmdexit(new QPushButton(QStringLiteral("&OK"), this)),
      Label2(new QLabel(QStringLiteral("COM:"), this)),
      Label1(new QLabel(QStringLiteral("Instrument setup: 38400 Baud Rate  8 Word  2 Stop  Parity Disabled"),
                        this)),
      device_label(new QLabel(this)), link_(link), port_(port), view_(view), host_(host)
{
    setWindowTitle(QStringLiteral("RS232 Port Setting"));
    porta->setObjectName(QStringLiteral("porta"));
    cmdexit->setObjectName(QStringLiteral("cmdexit"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    device_label->setObjectName(QStringLiteral("device_label"));
    Label2->setBuddy(porta);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(porta, 1, 1);
    grid->addWidget(cmdexit, 1, 2);
    grid->addWidget(device_label, 2, 0, 1, 3);

    // activated comes with every choice, also of the item already chosen, so picking the
    // same port again probes again; a change made from code does not probe.
    connect(porta, &QComboBox::activated, this, &port_setting::porta_Click);
    // Moving through the open list previews the device of the item under the pointer; probing is
    // left to porta_Click().
    connect(porta, &QComboBox::highlighted, this, &port_setting::showDeviceFor);
    connect(porta, &QComboBox::currentIndexChanged, this, &port_setting::showDeviceFor);
    connect(cmdexit, &QPushButton::clicked, this, &port_setting::cmdexit_Click);
}

void port_setting::Form_Load()
{
    porta->clear();
    // Adding the first item to an empty combo box selects it, which fires currentIndexChanged and
    // writes the device of port 1 to the label. The steps after the loop undo both.
    for (int n = 1; n <= 10; ++n)
        porta->addItem(QString::number(n));
    // No port is chosen until the operator picks one.
    porta->setCurrentIndex(-1);
    device_label->clear();
}

void port_setting::showDeviceFor(int index)
{
    if (index < 0)
        device_label->clear();
    else
        device_label->setText(QStringLiteral("Device: ") + deviceForPort(index + 1));
}

void port_setting::cmdexit_Click()
{
    closeForm();
}

void port_setting::porta_Click()
{
    link_.port_connected = false;
    if (port_.isOpen())
        port_.close();

    // The list starts at port 1, so item 0 is port 1 and item 9 is port 10.
    const int n = porta->currentIndex() + 1;
    // With a PortRouter behind port_ this resolves the number afresh, so picking the same port
    // again finds an adapter that was moved to another socket.
    port_.setPortNumber(n);
    showDeviceFor(n - 1);

    // A number that names no device, or one this user may not open, cannot reach an
    // instrument: say so now rather than after three probes and their six seconds.
    if (!port_.open()) {
        const PortError error = port_.lastError();
        // Other errors fall through to the probe, and the missing reply then marks the port as not
        // connected.
        if (error == PortError::NotFound || error == PortError::Permission) {
            refuseUnopenedDevice(n);
            if (error == PortError::Permission) {
                const QString device = port_.deviceName();
                const QString group = QFileInfo(device).group();
                // The group is empty when the system cannot name one, and the usual serial group
                // stands in. A device of group uucp gives "usermod -aG uucp".
                const QString owner = group.isEmpty() ? QStringLiteral("dialout") : group;
                // Both values go in through one arg() call, so a percent sign in the device name
                // is not taken for a placeholder.
                host_.tellOperator(
                    QStringLiteral("Access to %1 was refused.\n"
                                   "The device belongs to the group \"%2\": add your user to it, "
                                   "for example with\n    sudo usermod -aG %2 $USER\n"
                                   "then log out and in again.")
                        .arg(device, owner),
                    QStringLiteral("Error"));
            }
            return;
        }
    }
    port_.close();

    // send_command() returns at once while the link counts as down, so it must be marked up before
    // the instrument has answered; otherwise nothing would be sent.
    link_.port_connected = true;
    host_.setLanguage(0);

    link_.cmd_text = QStringLiteral("ATTEN?");
    link_.send_command();
    // Any text at all counts as an instrument; what it says is not examined.
    if (!link_.reply_text.isEmpty()) {
        link_.port_connected = true;
        view_.setPortState(portCaption(n, " Connected"), kGreen);
    } else {
        if (port_.isOpen())
            port_.close();
        view_.setPortState(portCaption(n, " NOT Connected"), kRed);
    }

    link_.cmd_text = QStringLiteral("VER") + QStringLiteral("?");
    link_.send_command();
    host_.setFrameCaption(host_.frameCaption() + QStringLiteral(" ") + link_.reply_text);
    view_.setProgressValue(0);

    // The test asks whether the reply gave a verdict, not what it was: false still enters and
    // disables the button, while an empty result leaves it as it is.
    if (const std::optional<bool> enable = locator_button_state(link_.reply_text))
        host_.setLocatorButtonEnabled(*enable);
}

void port_setting::refuseUnopenedDevice(int n)
{
    link_.port_connected = false;
    view_.setPortState(portCaption(n, " NOT Connected"), kRed);
}

} // namespace zt7
