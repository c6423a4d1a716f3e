#include "shell/singleinstance.h"

#include "shell/paths.h"

#include <QStandardPaths>

namespace vellumo::shell {

QString SingleInstanceLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = GetTempFolder();
    return folder + QStringLiteral("/vellumo.lock");
}

bool SingleInstance::acquire() {
    if (m_lock && m_lock->isLocked()) return true;
    m_lock = std::make_unique<QLockFile>(SingleInstanceLockPath());
    // A running instance never refreshes its lock, so age alone must never
    // make it stale; only a dead owner does.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

} // namespace vellumo::shell
