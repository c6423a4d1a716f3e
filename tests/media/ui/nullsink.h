#pragma once
// A sound server of the test's own with one null sink, so that real
// playback runs on machines without a sound card (CI). It must start before
// anything asks Qt Multimedia for audio devices; the player then finds the
// sink through PULSE_SERVER.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace vellumo::testing {

class NullAudioSink {
public:
    // "" when the server runs, otherwise why not.
    QString start() {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (server.isEmpty()) return QStringLiteral("pulseaudio is not installed (scripts/setup.sh)");
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.start(server,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink sink_name=vellumo_null"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!m_server.waitForStarted(10000)) return QStringLiteral("pulseaudio did not start");
        for (int i = 0; i < 600 && !QFile::exists(socket); ++i) {
            if (m_server.state() != QProcess::Running) return QStringLiteral("pulseaudio ended at once");
            QThread::msleep(50);
        }
        if (!QFile::exists(socket)) return QStringLiteral("pulseaudio opened no socket");
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return {};
    }
    ~NullAudioSink() {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) m_server.kill();
        m_server.waitForFinished(2000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace vellumo::testing
