#pragma once
// How Vellumo and Mutaflux know of each other: each holds a lock file in the
// per-user runtime folder for as long as it converts (Mutaflux for its whole
// run, Vellumo while its converter window exists). A lock whose owner has
// died is taken over, so a crash never leaves a block behind.

#include <QString>

#include <memory>

class QLockFile;

namespace vellumo::media {

QString ConverterProgramLockPath();
QString ConverterWindowLockPath();

// True when a live process holds the lock at path.
bool IsLockHeld(const QString& path);
// Mutaflux is running.
bool IsConverterRunning();
// Vellumo's converter window is open.
bool IsConverterWindowOpen();

// A presence lock held from acquire() until destruction.
class PresenceLock {
public:
    explicit PresenceLock(QString path);
    ~PresenceLock();
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    bool acquire();
    void release();
    bool held() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vellumo::media
