#pragma once
// Which program holds a meter. A program that probed a meter keeps it from that probe until it
// chooses another port or ends: the line itself is closed between exchanges, so an open port
// proves nothing, and a second program talking to the same meter in the gaps would see the
// answers to the first program's commands. The hold is a lock file named after the device
// (its canonical path, so that /dev/serial/by-id/... and /dev/ttyUSB0 are one meter) or after
// HOST:PORT for a network line. The system clears a lock whose program has died; the file
// tells who holds a live one.

#include <QString>

#include <memory>

class QLockFile;

namespace zt7 {

class DeviceLock
{
public:
    // folder: where the lock files live; empty for the system's temporary folder ($TMPDIR),
    // which every program of the user and of the machine's other users shares.
    explicit DeviceLock(const QString &folder = QString());
    ~DeviceLock();
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    enum class Result {
        Taken,       // this program holds the device now (also when it held it already)
        HeldByOther, // another live program holds it: holderPid() names it
        Failed,      // the lock file could not be made (the folder is not writable)
    };

    // Holds the device, letting go of any other one held before. An empty device, or a device
    // file that does not exist, lets go and takes nothing (Taken, heldDevice() empty).
    Result take(const QString &device);
    // Lets go of the device held, if any.
    void release();

    // The device held now; empty when none.
    QString heldDevice() const { return held_; }
    // After HeldByOther: the holder's process id (0 when the file does not tell).
    qint64 holderPid() const { return holderPid_; }
    // After HeldByOther: the holder's program name, as it wrote it.
    QString holderName() const { return holderName_; }

    // The key a device is locked under: tcp://HOST:PORT as "tcp-host-port" (host in lower case),
    // a device file by its canonical path with "/" as "_" (the path as given when it does not
    // exist), anything else as given with "/" as "_".
    static QString keyFor(const QString &device);
    // The lock file of a device in a folder (empty: the temporary folder).
    static QString lockFilePath(const QString &device, const QString &folder = QString());

private:
    QString folder_;
    QString held_;
    QString heldKey_;
    std::unique_ptr<QLockFile> lock_;
    qint64 holderPid_ = 0;
    QString holderName_;
};

} // namespace zt7
