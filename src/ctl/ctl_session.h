#pragma once
// What a zt7ctl command works with: the words it prints (results on the standard output,
// messages and progress on the standard error stream), and the line to the meter, probed as the
// port window probes it and held with the same lock as the desktop program's.

#include "core/language.h"
#include "jobs/port_host.h"
#include "link/clock.h"
#include "link/device_lock.h"
#include "link/link_view.h"
#include "link/modulo1.h"
#include "link/port_router.h"
#include "link/serial_port_service.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

namespace zt7 {
struct KeptSettings;
class PortMap;
} // namespace zt7

namespace zt7::ctl {

// The language of the messages: Italian when LC_ALL, LC_MESSAGES or LANG (the first one set)
// starts with "it", else English.
Language language_of_environment();

class Output
{
public:
    Output(Language language, bool quiet);

    Language language() const { return language_; }
    bool quiet() const { return quiet_; }
    // Progress shows only on a terminal, and not with --quiet.
    bool showsProgress() const { return progress_; }

    // "zt7ctl: " and the text on the standard error stream.
    void error(const QString &text);
    // A word on success, unless --quiet.
    void note(const QString &text);
    // One progress line, written over the last one.
    void progress(const QString &text);
    void endProgress();
    // Results on the standard output, as UTF-8; false when they could not be written.
    bool print(const QString &text);
    bool printBytes(const QByteArray &bytes);

private:
    Language language_;
    bool quiet_;
    bool progress_;
    bool progressOpen_ = false;
};

// The line as the transport sees it, counting what it receives: a long listing announces no
// length, so the bytes so far and the rate are what progress can show.
class CountingPort final : public SerialPortService
{
public:
    explicit CountingPort(SerialPortService &line) : line_(line) {}

    std::function<void(qint64 received)> onReceived;
    void resetCount() { received_ = 0; }
    qint64 received() const { return received_; }

    void setPortNumber(int n) override { line_.setPortNumber(n); }
    int portNumber() const override { return line_.portNumber(); }
    void setSettings(const QString &settings) override { line_.setSettings(settings); }
    bool open() override { return line_.open(); }
    void close() override { line_.close(); }
    bool isOpen() const override { return line_.isOpen(); }
    void clearBuffers() override { line_.clearBuffers(); }
    bool write(const QByteArray &data) override { return line_.write(data); }
    QByteArray readAll() override;
    bool waitForData(int timeoutMs) override { return line_.waitForData(timeoutMs); }
    void endLink() override { line_.endLink(); }
    bool closedByPeer() const override { return line_.closedByPeer(); }
    QString deviceName() const override { return line_.deviceName(); }
    PortError lastError() const override { return line_.lastError(); }
    QString lastErrorText() const override { return line_.lastErrorText(); }

private:
    SerialPortService &line_;
    qint64 received_ = 0;
};

class Session final : public LinkView, public PortHost
{
public:
    explicit Session(Output &out);
    ~Session() override;

    // Resolves --port, takes the meter's lock and probes it. Success, or the exit code after
    // the reason was told.
    int connect(const QString &portOption);
    // After a job: Success while the link is up, else LinkLost after saying so.
    int linkState();

    Modulo1 &link() { return *link_; }
    CountingPort &port() { return counting_; }
    QString device() const { return counting_.deviceName(); }
    QString firmware() const { return firmware_; }
    // As the desktop program's satellite-locator button after the probe: from level 300 on,
    // only models whose answer says "PLUS" have it.
    bool hasLocator() const { return locator_; }

    // LinkView: nothing to show but the word on a cut answer.
    void showProgress() override {}
    int progressValue() const override { return progressValue_; }
    int progressMaximum() const override { return 100; }
    void setProgressValue(int value) override { progressValue_ = value; }
    void setBusyPointer(bool) override {}
    void setPortState(const QString &caption, const QColor &) override { portState_ = caption; }
    void tellEndlessReply(EndlessReply why, const QString &command) override;

    // PortHost
    QString frameCaption() const override { return QString(); }
    void setFrameCaption(const QString &) override {}
    void setLocatorButtonEnabled(bool on) override { locator_ = on; }
    bool isLocatorButtonEnabled() const override { return locator_; }
    void setLanguage(Language) override {}
    void setFirmwareAnswer(const QString &answer) override { firmware_ = answer; }
    void tellOperator(const QString &text, const QString &title) override;
    DeviceLock *deviceLock() override { return &lock_; }
    Language probeLanguage() const override { return out_.language(); }

private:
    Output &out_;
    std::unique_ptr<KeptSettings> kept_;
    std::unique_ptr<PortInfoService> portInfo_;
    std::unique_ptr<PortMap> portMap_;
    QString fixedDevice_; // --port DEVICE: the device, whatever the number
    PortRouter router_;
    CountingPort counting_{router_};
    SteadyClock clock_;
    std::unique_ptr<Modulo1> link_;
    DeviceLock lock_;
    QString firmware_;
    QString portState_;
    bool locator_ = true;
    bool told_ = false;
    bool lostTold_ = false;
    int progressValue_ = 0;
};

} // namespace zt7::ctl
