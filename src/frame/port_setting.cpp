/*
 * Lets the operator pick a COM number, probes the port picked, and shows which device the number
 * opens. With a PortMap it also lists the serial adapters and ties a number to an adapter's stable
 * name. Form_Load() fills the controls; after each change to the map the handlers refill the list,
 * rewrite the device line and set the buttons again, in that order, because refilling drops the
 * selection the buttons depend on.
 */
#include "frame/port_setting.h"

#include "jobs/port_probe.h"
#include "kit/controls.h"
#include "link/port_map.h"
#include "link/serial_port_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace zt7 {

namespace {

// The caption's & marks the shortcut key and is taken out of the accessible name, so "&Assign to
// COM" is announced as "Assign to COM". The tip doubles as the accessible description.
QPushButton *button(const QString &caption, const QString &name, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(QString(caption).remove(u'&'));
    b->setAccessibleDescription(tip);
    return b;
}

// The list of serial devices. It opens wide enough to show the adapters met most often (FTDI,
// Prolific, CH340) in full, whichever are plugged in when the window opens: the window takes its
// size before it lists them. Every column but the stable name is as wide as its contents; the
// stable name takes the room left and, when that is too little, shows the name's two ends
// (which tell adapters apart: maker and serial number) with the whole name in its tooltip.
class AdapterList final : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    QSize sizeHint() const override
    {
        // One sample for each column, in the order of the header labels: a column added or moved
        // needs its sample in the same position. A column beyond the samples is sized by its
        // header alone.
        static const char *const typical[] = {
            "/dev/ttyUSB10",                                // Device
            "USB-Serial Controller",                        // Description
            "Prolific Technology Inc.",                     // Manufacturer
            "A10K3X7Q",                                     // Serial number
            "usb-FTDI_FT232R_USB_UART_A10K3X7Q-if00-port0", // Stable name
            "1, 2",                                         // COM
        };
        // The room an item view gives a text beside the text itself.
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
        // The scroll bar is counted even when the list is short, so the columns keep their room
        // once it appears.
        int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < columnCount(); ++c) {
            const int text = c < int(std::size(typical))
                                 ? fontMetrics().horizontalAdvance(QString::fromLatin1(typical[c])) + margins
                                 : 0;
            // The wider of header and sample counts, so a long heading over short contents is not
            // cut.
            width += std::max(header()->sectionSizeHint(c), text);
        }
        QSize hint = QTreeWidget::sizeHint();
        // Only the width is raised, never below the tree's own hint; the height stays as Qt gives
        // it.
        hint.setWidth(std::max(hint.width(), width));
        return hint;
    }
};

} // namespace

// The window without a map: no adapter list, and the device line comes from device_for_port().
port_setting::port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                           QWidget *parent)
    : port_setting(link, port, view, host, nullptr, parent)
{
}

// `ports` may be null. The list, its label and its three buttons are then not built, and the
// functions that use them return early on a null ports_, so new code touching these widgets needs
// the same test. The widgets have this form as parent, which deletes them.
port_setting::port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                           PortMap *ports, QWidget *parent)
    : Form(parent), porta(new QComboBox(this)), cmdexit(new QPushButton(QStringLiteral("&OK"), this)),
      Label2(new Label(QStringLiteral("COM:"), this)),
      Label1(new Label(QStringLiteral("Instrument setup: 38400 Baud Rate  8 Word  2 Stop  Parity Disabled"),
                       this)),
      device_label(new Label(QString(), this)), link_(link), port_(port), view_(view), host_(host),
      ports_(ports)
{
    setWindowTitle(QStringLiteral("RS232 Port Setting"));
    porta->setObjectName(QStringLiteral("porta"));
    cmdexit->setObjectName(QStringLiteral("cmdexit"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    device_label->setObjectName(QStringLiteral("device_label"));
    Label2->setBuddy(porta);
    porta->setAccessibleName(QStringLiteral("COM:"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(porta, 1, 1);
    grid->addWidget(cmdexit, 1, 2);
    grid->addWidget(device_label, 2, 0, 1, 4);
    // The room the device list asks for goes to an empty column, not to the number box and OK.
    grid->setColumnStretch(3, 1);

    if (ports_) {
        Label3 = new Label(QStringLiteral("Serial &devices on this computer:"), this);
        Label3->setObjectName(QStringLiteral("Label3"));
        adapters_state = new AdapterList(this);
        adapters_state->setObjectName(QStringLiteral("adapters_state"));
        adapters_state->setRootIsDecorated(false);
        adapters_state->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                         QStringLiteral("Manufacturer"), QStringLiteral("Serial number"),
                                         QStringLiteral("Stable name"), QStringLiteral("COM")});
        adapters_state->setTextElideMode(Qt::ElideMiddle);
        QHeaderView *columns = adapters_state->header();
        // With the last section stretching, the COM column would take the spare width meant for
        // the stable name.
        columns->setStretchLastSection(false);
        // This call sets the mode of all sections, so the exception for the stable name has to
        // come after it.
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns->setSectionResizeMode(StableName, QHeaderView::Stretch);
        const QString listTip =
            QStringLiteral("The serial devices present; choose one and assign it to the COM number");
        adapters_state->setToolTip(listTip);
        adapters_state->setAccessibleName(
            QStringLiteral("Serial devices on this computer:")); // as its label reads
        adapters_state->setAccessibleDescription(listTip);
        Label3->setBuddy(adapters_state);
        cmdassign = button(QStringLiteral("&Assign to COM"), QStringLiteral("cmdassign"),
                           QStringLiteral("The COM number shown opens the chosen device from now on, "
                                          "found by its stable name wherever it is plugged in"),
                           this);
        cmddefault = button(QStringLiteral("&Standard device"), QStringLiteral("cmddefault"),
                            QStringLiteral("The COM number shown opens its standard device again"), this);
        cmdrefresh = button(QStringLiteral("&Refresh"), QStringLiteral("cmdrefresh"),
                            QStringLiteral("List the serial devices present again"), this);
        grid->addWidget(Label3, 3, 0, 1, 4);
        grid->addWidget(adapters_state, 4, 0, 1, 4);
        auto *row = new QHBoxLayout;
        row->addWidget(cmdassign);
        row->addWidget(cmddefault);
        row->addStretch(1);
        row->addWidget(cmdrefresh);
        grid->addLayout(row, 5, 0, 1, 4);

        connect(cmdassign, &QPushButton::clicked, this, &port_setting::cmdassign_Click);
        connect(cmddefault, &QPushButton::clicked, this, &port_setting::cmddefault_Click);
        connect(cmdrefresh, &QPushButton::clicked, this, &port_setting::cmdrefresh_Click);
        connect(adapters_state, &QTreeWidget::itemSelectionChanged, this, &port_setting::updateButtons);
        // Each call puts its second widget right after its first, so the pairs form one chain and
        // must be kept in this order: number box, OK, list, then the three buttons.
        setTabOrder(porta, cmdexit);
        setTabOrder(cmdexit, adapters_state);
        setTabOrder(adapters_state, cmdassign);
        setTabOrder(cmdassign, cmddefault);
        setTabOrder(cmddefault, cmdrefresh);
    }

    // activated comes with every choice, also of the item already chosen, so picking the
    // same port again probes again; a change made from code does not probe.
    connect(porta, &QComboBox::activated, this, &port_setting::porta_Click);
    // Moving through the open list previews the device of each number before one is chosen; no
    // probe runs for it.
    connect(porta, &QComboBox::highlighted, this, &port_setting::showDeviceFor);
    // Covers changes made from code as well, such as the reset in Form_Load().
    connect(porta, &QComboBox::currentIndexChanged, this, &port_setting::showDeviceFor);
    connect(porta, &QComboBox::currentIndexChanged, this, &port_setting::updateButtons);
    connect(cmdexit, &QPushButton::clicked, this, &port_setting::cmdexit_Click);
}

void port_setting::Form_Load()
{
    // Emptied first, so loading the form a second time does not list the numbers twice.
    porta->clear();
    // The first item added to an empty QComboBox becomes the current one, so the reset to -1 has
    // to follow the loop.
    for (int n = 1; n <= 10; ++n)
        porta->addItem(QString::number(n));
    // No port is chosen until the operator picks one.
    porta->setCurrentIndex(-1);
    device_label->clear();
    fillAdapters();
    updateButtons();
}

// Takes the box's index, which is one less than the COM number: index 2 shows the device of COM 3.
// An index of -1, nothing chosen, blanks the line.
void port_setting::showDeviceFor(int index)
{
    if (index < 0) {
        device_label->clear();
        return;
    }
    const int n = index + 1;
    if (!ports_) {
        device_label->setText(QStringLiteral("Device: ") + device_for_port(n));
        return;
    }
    // A missing adapter is tested for first, so the line names the absent adapter instead of a
    // device.
    const PortTarget t = ports_->target(n);
    if (t.missing())
        device_label->setText(QStringLiteral("Device: adapter ") + t.adapter + QStringLiteral(" missing"));
    else if (t.source == PortTarget::Source::Adapter)
        device_label->setText(QStringLiteral("Device: ") + t.device + QStringLiteral(" (adapter ") +
                              t.adapter + QStringLiteral(")"));
    else
        device_label->setText(QStringLiteral("Device: ") + t.device);
}

// Joins two lists by stable name: the numbers assigned in the map and the adapters present. Names
// found in both get their numbers beside the device; names left over become rows of their own, so
// an assignment stays visible while its adapter is unplugged.
void port_setting::fillAdapters()
{
    if (!ports_)
        return;
    // The numbers each stable name is assigned to.
    std::map<QString, QStringList> assigned;
    // The same ten numbers the box offers. If COM 1 and COM 4 both name one adapter, its entry
    // holds "1" and "4" and the COM column reads "1, 4".
    for (int n = 1; n <= 10; ++n) {
        const QString name = ports_->assignment(n);
        if (!name.isEmpty())
            assigned[name] << QString::number(n);
    }
    // Deletes the old items and with them the selection. Pointers to items taken before this call
    // are dead after it, and callers follow with updateButtons().
    adapters_state->clear();
    const QList<SerialAdapter> present = ports_->adapters();
    for (const SerialAdapter &a : present) {
        // Giving the tree as parent appends the row and hands its ownership to the tree.
        auto *item = new QTreeWidgetItem(adapters_state);
        item->setText(Device, a.device);
        item->setText(Description, a.description);
        item->setText(Manufacturer, a.manufacturer);
        item->setText(SerialNumber, a.serialNumber);
        item->setText(StableName, a.stableName);
        item->setToolTip(StableName, a.stableName);
        // Empty names were kept out of `assigned`, so an adapter without a stable name shows no
        // number.
        const auto it = assigned.find(a.stableName);
        if (it != assigned.end()) {
            item->setText(Ports, it->second.join(QStringLiteral(", ")));
            // Taken out once shown; otherwise the loop below would list a present adapter again as
            // missing.
            assigned.erase(it);
        }
    }
    // What is left was assigned but is not plugged in.
    for (const auto &[name, numbers] : assigned) {
        auto *item = new QTreeWidgetItem(adapters_state);
        // This word also marks the row: updateButtons() and cmdassign_Click() compare the Device
        // text with it to refuse an absent adapter, so the three places must change together.
        item->setText(Device, QStringLiteral("missing"));
        item->setText(StableName, name);
        item->setToolTip(StableName, name);
        item->setText(Ports, numbers.join(QStringLiteral(", ")));
    }
}

// Assigning needs a chosen number and a selected row of a present device. The standard device can
// be restored only for a number that has an assignment.
void port_setting::updateButtons()
{
    if (!ports_)
        return;
    const bool number = porta->currentIndex() >= 0;
    // The current item of a tree can be unselected, so being current is not enough to enable the
    // button.
    const QTreeWidgetItem *item = adapters_state->currentItem();
    const bool present = item && item->isSelected() && item->text(Device) != QLatin1String("missing");
    cmdassign->setEnabled(number && present);
    // With nothing chosen the index is -1, and the && stops before the map is asked about COM 0.
    cmddefault->setEnabled(number && !ports_->assignment(porta->currentIndex() + 1).isEmpty());
}

void port_setting::cmdassign_Click()
{
    // The conditions are tested again here, so the handler does not rely on the button's state.
    // Unlike updateButtons(), it does not ask whether the item is selected.
    const QTreeWidgetItem *item = adapters_state ? adapters_state->currentItem() : nullptr;
    if (!ports_ || porta->currentIndex() < 0 || !item || item->text(Device) == QLatin1String("missing"))
        return;
    // The stable name is stored, not the device path, which can change when the adapter is plugged
    // in elsewhere. The item is read before fillAdapters() deletes it.
    ports_->assign(porta->currentIndex() + 1, item->text(StableName));
    fillAdapters();
    showDeviceFor(porta->currentIndex());
    // The refill dropped the selection, so the assign button turns off until a row is selected
    // again, while the standard one turns on if the map now holds the assignment.
    updateButtons();
}

void port_setting::cmddefault_Click()
{
    if (!ports_ || porta->currentIndex() < 0)
        return;
    // An empty name stands for no assignment, which is also how fillAdapters() and updateButtons()
    // read it.
    ports_->assign(porta->currentIndex() + 1, QString());
    fillAdapters();
    showDeviceFor(porta->currentIndex());
    updateButtons();
}

void port_setting::cmdrefresh_Click()
{
    fillAdapters();
    // An adapter may have come or gone since the last listing, which can change the chosen
    // number's device line; with no number chosen the line is blanked.
    showDeviceFor(porta->currentIndex());
    updateButtons();
}

void port_setting::cmdexit_Click()
{
    closeForm();
}

void port_setting::porta_Click()
{
    const int n = porta->currentIndex() + 1;
    // Previewing another number changes the line, and choosing the current item again sends no
    // currentIndexChanged, so the line is set here to match the port about to be probed.
    showDeviceFor(n - 1);
    probe_port(n, link_, port_, view_, host_, ports_);
}

} // namespace zt7
