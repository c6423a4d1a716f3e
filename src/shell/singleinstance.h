#pragma once
// Makes Vellumo a single instance per user: the first start holds a lock
// file in the per-user runtime folder for its whole run; a second start
// finds it held and ends before opening any window. A crashed instance
// leaves no stale block: the lock of a process that no longer runs is taken
// over.

#include <QLockFile>
#include <QString>

#include <memory>

namespace vellumo::shell {

// Path of the program's lock file (the runtime folder, else the temporary
// folder of the user).
QString SingleInstanceLockPath();

class SingleInstance {
public:
    // True when this process now holds the lock, false when another
    // instance holds it.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vellumo::shell
