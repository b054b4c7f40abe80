#pragma once
// The "RS232 Port Setting" window: choosing a port number is the only way to bring the link
// up. Each choice probes the instrument, shows the result on the connection label, appends the
// firmware answer to the main window's caption and decides whether the satellite locator may
// be used.
//
// Beside the ten numbers it lists the serial devices present on this machine and lets the
// operator give a number one of them, kept by the adapter's stable name so that the number
// finds the same adapter whatever /dev/ttyUSB it gets next time.

#include "kit/form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace zt7 {

class LinkView;
class Modulo1;
class PortHost;
class PortMap;
class SerialPortService;

class port_setting : public Form
{
    Q_OBJECT
public:
    port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                 QWidget *parent = nullptr);
    // With the port map: the adapter list and the assignments.
    port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host, PortMap *ports,
                 QWidget *parent = nullptr);

    void Form_Load() override;

    void porta_Click();
    void cmdexit_Click();
    // Gives the number shown in porta the adapter selected in adapters_state.
    void cmdassign_Click();
    // Gives the number shown in porta its standard device again.
    void cmddefault_Click();
    // Lists the devices present anew (after plugging one in).
    void cmdrefresh_Click();

    QComboBox *porta;
    QPushButton *cmdexit;
    QLabel *Label2;
    QLabel *Label1;
    // Which device the highlighted or chosen number opens on this machine.
    QLabel *device_label;
    // Columns: device, description, manufacturer, serial number, stable name, port numbers
    // assigned to it. An assigned adapter that is not plugged in has a row of its own, its
    // device column reading "missing".
    QTreeWidget *adapters_state = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *cmdassign = nullptr;
    QPushButton *cmddefault = nullptr;
    QPushButton *cmdrefresh = nullptr;

    enum AdapterColumn { Device, Description, Manufacturer, SerialNumber, StableName, Ports };

private:
    void showDeviceFor(int index);
    void fillAdapters();
    void updateButtons();

    Modulo1 &link_;
    SerialPortService &port_;
    LinkView &view_;
    PortHost &host_;
    PortMap *ports_ = nullptr;
};

} // namespace zt7
