#pragma once
// Settings, data, cache and runtime folders of this process's own, for every
// test and benchmark: the settings file (Vellumo.ini), the record store, the
// wait list and the caches of the person who runs them, and those of another
// test process, are never read or written. Made first in main, before anything asks where
// these folders are; children started later inherit them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vellumo::testing {

class PrivateFolders {
public:
    PrivateFolders() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/cache")));
        // Qt accepts a runtime folder only when its owner alone may enter it.
        const QString runtime = m_home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};

} // namespace vellumo::testing
