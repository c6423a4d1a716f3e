#include "media/presence.h"

#include "shell/singleinstance.h"

#include <QFileInfo>
#include <QLockFile>

namespace vellumo::media {

namespace {

QString runtimeFolder() {
    return QFileInfo(shell::SingleInstanceLockPath()).path();
}

} // namespace

QString ConverterProgramLockPath() {
    return runtimeFolder() + QStringLiteral("/mutaflux.lock");
}
QString ConverterWindowLockPath() {
    return runtimeFolder() + QStringLiteral("/vellumo-converter.lock");
}

bool IsLockHeld(const QString& path) {
    QLockFile probe(path);
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0)) return true;
    probe.unlock();
    return false;
}

bool IsConverterRunning() {
    return IsLockHeld(ConverterProgramLockPath());
}
bool IsConverterWindowOpen() {
    return IsLockHeld(ConverterWindowLockPath());
}

PresenceLock::PresenceLock(QString path) : m_path(std::move(path)) {}
PresenceLock::~PresenceLock() = default;

bool PresenceLock::acquire() {
    if (held()) return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // The holder never refreshes the lock: only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    // A short wait rides over the other program's brief probe of the lock.
    return m_lock->tryLock(300);
}

void PresenceLock::release() {
    m_lock.reset();
}

bool PresenceLock::held() const {
    return m_lock && m_lock->isLocked();
}

} // namespace vellumo::media
