#include "media/processrunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vellumo::media {

QString FindMediaTool(const QString& name) {
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    if (QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile()) return beside;
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

QString ProcessRunner::toolPath(const QString& name) const {
    return FindMediaTool(name);
}

namespace {

class QtMediaProcess : public MediaProcess {
public:
    explicit QtMediaProcess(const ProcessSpec& spec) {
        m_process.setProgram(spec.program);
        m_process.setArguments(spec.arguments);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(spec.errorLogPath.isEmpty() ? QProcess::nullDevice()
                                                                   : spec.errorLogPath);
        if (!spec.captureOutput) m_process.setStandardOutputFile(QProcess::nullDevice());
        // The program ends with the converter, however the converter ends:
        // killed, it would otherwise leave ffmpeg writing files that nothing
        // will ever rename or remove.
        const pid_t parent = ::getpid();
        m_process.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127); // the converter died before the line above
        });
        connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (m_killed) return;
            if (m_capture) m_output += m_process.readAllStandardOutput();
            emit finished(code, status == QProcess::NormalExit);
        });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Later, so a caller that connects after start() still hears it.
            if (error == QProcess::FailedToStart)
                QTimer::singleShot(0, this, [this] {
                    if (!m_killed) emit finished(-1, false);
                });
        });
        if (spec.captureOutput) {
            m_capture = true;
            // Read as it comes, so a long report never fills the pipe.
            connect(&m_process, &QProcess::readyReadStandardOutput, this,
                    [this] { m_output += m_process.readAllStandardOutput(); });
        }
        m_process.start();
    }
    ~QtMediaProcess() override {
        if (m_process.state() != QProcess::NotRunning) kill();
    }

    bool isRunning() const override { return m_process.state() != QProcess::NotRunning; }
    void kill() override {
        m_killed = true;
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QByteArray output() const override { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_capture = false;
    bool m_killed = false;
};

class QtProcessRunner : public ProcessRunner {
public:
    std::unique_ptr<MediaProcess> start(const ProcessSpec& spec) override {
        return std::make_unique<QtMediaProcess>(spec);
    }
};

} // namespace

std::shared_ptr<ProcessRunner> DefaultProcessRunner() {
    static auto runner = std::make_shared<QtProcessRunner>();
    return runner;
}

} // namespace vellumo::media
