#include "link/device_lock.h"

#include "link/network_address.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace zt7 {

DeviceLock::DeviceLock(const QString &folder) : folder_(folder) {}

DeviceLock::~DeviceLock() = default;

QString DeviceLock::keyFor(const QString &device)
{
    if (is_network_device(device)) {
        QString rest = device.mid(6).toLower(); // after "tcp://"
        rest.replace(QLatin1Char(':'), QLatin1Char('-'));
        rest.replace(QLatin1Char('/'), QLatin1Char('_'));
        return QStringLiteral("tcp-") + rest;
    }
    const QString canonical = QFileInfo(device).canonicalFilePath();
    QString key = canonical.isEmpty() ? device : canonical;
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    key.replace(QLatin1Char(':'), QLatin1Char('-'));
    return key;
}

QString DeviceLock::lockFilePath(const QString &device, const QString &folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    return QDir(dir).filePath(QStringLiteral("zt7-meter") + keyFor(device) + QStringLiteral(".lock"));
}

DeviceLock::Result DeviceLock::take(const QString &device)
{
    holderPid_ = 0;
    holderName_.clear();
    if (device.isEmpty()) {
        release();
        return Result::Taken;
    }
    // A device file that is not there is no meter anyone can hold: its probe fails to open it.
    if (!is_network_device(device) && !QFileInfo::exists(device)) {
        release();
        return Result::Taken;
    }
    const QString key = keyFor(device);
    if (lock_ && key == heldKey_) {
        held_ = device;
        return Result::Taken;
    }
    release();
    auto lock = std::make_unique<QLockFile>(lockFilePath(device, folder_));
    // Never stale by age: a program may hold its meter for a night. A lock whose program is
    // gone is cleared all the same.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        held_ = device;
        heldKey_ = key;
        return Result::Taken;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString name;
        if (lock->getLockInfo(&pid, &host, &name)) {
            holderPid_ = pid;
            holderName_ = name;
        }
        return Result::HeldByOther;
    }
    return Result::Failed;
}

void DeviceLock::release()
{
    if (lock_)
        lock_->unlock();
    lock_.reset();
    held_.clear();
    heldKey_.clear();
}

} // namespace zt7
