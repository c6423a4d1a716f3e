#pragma once
// Helpers shared by the test executables.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vellumo::testing {

// Drivers built from test sources know neither folder.
#ifdef VELLUMO_TEST_DATA
inline QString dataPath(const QString& name) {
    return QStringLiteral(VELLUMO_TEST_DATA "/") + name;
}
#endif
#ifdef VELLUMO_BIN_DIR
inline QString binPath(const QString& name) {
    return QStringLiteral(VELLUMO_BIN_DIR "/") + name;
}
#endif

// Folder where tests leave what a reviewer may want to look at (screenshots).
inline QString outputDir(const QString& area) {
    QString root = qEnvironmentVariable("VELLUMO_TEST_OUTPUT");
#ifdef VELLUMO_OUTPUT_DIR
    if (root.isEmpty()) root = QStringLiteral(VELLUMO_OUTPUT_DIR);
#endif
    if (root.isEmpty()) root = QDir::currentPath() + QStringLiteral("/test-output");
    const QString dir = root + u'/' + area;
    QDir().mkpath(dir);
    return dir;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace vellumo::testing
