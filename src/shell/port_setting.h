#pragma once
// The "RS232 Port Setting" window: choosing a port number is the only way to bring the link
// up. Each choice probes the instrument, shows the result on the connection label, appends the
// firmware answer to the main window's caption and decides whether the satellite locator may
// be used.

#include "shell/form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zt7 {

class LinkView;
class Modulo1;
class PortHost;
class SerialPortService;

class port_setting : public Form
{
    Q_OBJECT
public:
    port_setting(Modulo1 &link, SerialPortService &port, LinkView &view, PortHost &host,
                 QWidget *parent = nullptr);

    void Form_Load() override;

    void porta_Click();
    void cmdexit_Click();

    QComboBox *porta;
    QPushButton *cmdexit;
    QLabel *Label2;
    QLabel *Label1;
    // Which device the highlighted or chosen number opens on this machine.
    QLabel *device_label;

private:
    void showDeviceFor(int index);
    void refuseUnopenedDevice(int n);

    Modulo1 &link_;
    SerialPortService &port_;
    LinkView &view_;
    PortHost &host_;
};

} // namespace zt7
