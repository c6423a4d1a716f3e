#include "media/processrunner.h"

#include "media/audioduration.h"
#include "media/conversion.h"
#include "platform/landlock.h"
#include "shell/offthread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <optional>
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

// The descriptors that arguments name as "/proc/self/fd/N", with or without
// a "file:" before.
QList<int> namedDescriptors(const QStringList& arguments) {
    static const QRegularExpression opened(QStringLiteral("^(?:file:)?/proc/self/fd/(\\d+)(?:/|$)"));
    QList<int> fds;
    for (const QString& argument : arguments)
        if (const auto match = opened.match(argument); match.hasMatch()) fds << match.captured(1).toInt();
    return fds;
}

// The program may read the files its arguments name, and write those
// opened for writing; the folder it lies in is its own.
std::unique_ptr<platform::FileConfinement> confinementOf(const ProcessSpec& spec, const QList<int>& named) {
    QList<int> readable, writable;
    for (const int fd : named) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0) continue;
        ((flags & O_ACCMODE) == O_RDONLY ? readable : writable) << fd;
    }
    const QFileInfo program(spec.program);
    return platform::FileConfinement::Build(readable, writable,
                                            program.isAbsolute() ? program.canonicalPath() : QString());
}

class QtMediaProcess : public MediaProcess {
public:
    explicit QtMediaProcess(const ProcessSpec& spec) {
        // The child writes why the kernel refused to confine it here, then
        // ends; a program that started closes its end unwritten.
        int report[2] = {-1, -1};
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
        // The opened files the program is given stay open across its start;
        // every other descriptor of the converter closes there.
        const QList<int> inherited = namedDescriptors(spec.arguments);
        const std::unique_ptr<platform::FileConfinement> confinement = confinementOf(spec, inherited);
        if (confinement->error() != 0 || ::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
            // Nothing is started that could not be confined.
            m_refused = platform::ConfinementFailureText(platform::ConfinementStep::Rules,
                                                         confinement->error() ? confinement->error() : errno);
            QTimer::singleShot(0, this, [this] {
                if (!m_killed) emit finished(-1, false);
            });
            return;
        }
        m_report = report[0];
        m_process.setChildProcessModifier([parent, inherited, rules = confinement.get(), told = report[1]] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127); // the converter died before the line above
            for (const int fd : inherited)
                ::fcntl(fd, F_SETFD, 0);
            // Never run unconfined where the kernel could confine.
            if (const int error = rules->enter(); error != 0) {
                [[maybe_unused]] const ssize_t written = ::write(told, &error, sizeof error);
                ::_exit(126);
            }
        });
        connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (m_killed) return;
            if (m_capture) m_output += m_process.readAllStandardOutput();
            // The child wrote before it ended: it is all there by now.
            int error = 0;
            if (::read(m_report, &error, sizeof error) == sizeof error && error != 0) {
                m_refused = platform::ConfinementFailureText(platform::ConfinementStep::Entering, error);
                emit finished(-1, false);
                return;
            }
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
        // The child is made within start(): the rules it entered are its own,
        // and so is the end of the pipe it may write to.
        m_process.start();
        ::close(report[1]);
    }
    ~QtMediaProcess() override {
        if (m_process.state() != QProcess::NotRunning) kill();
        if (m_report >= 0) ::close(m_report);
    }

    bool isRunning() const override { return m_process.state() != QProcess::NotRunning; }
    void kill() override {
        m_killed = true;
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QByteArray output() const override { return m_output; }
    QString confinementRefused() const override { return m_refused; }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_refused;
    int m_report = -1;
    bool m_capture = false;
    bool m_killed = false;
};

// Reads a duration with ffprobe, from the packets the file holds: headers
// are not trusted, an mp3 cut short still tells the length it was meant to
// have.
class ProbeDurationRead : public MediaProcess {
public:
    ProbeDurationRead(ProcessRunner& runner, const QString& path)
        : m_probe(runner.start(DurationProbeSpec(runner.toolPath(QStringLiteral("ffprobe")), path))) {
        connect(m_probe.get(), &MediaProcess::finished, this, [this](int code, bool normal) {
            const double seconds = normal && code == 0 ? PacketListSeconds(m_probe->output()) : -1;
            if (seconds >= 0) m_output = QByteArray::number(seconds, 'f', 6);
            m_running = false;
            emit finished(seconds >= 0 ? 0 : code != 0 ? code : 1, normal);
        });
    }
    bool isRunning() const override { return m_running; }
    void kill() override {
        m_running = false;
        m_probe->kill();
    }
    QByteArray output() const override { return m_output; }
    QString confinementRefused() const override { return m_probe->confinementRefused(); }

private:
    std::unique_ptr<MediaProcess> m_probe;
    QByteArray m_output;
    bool m_running = true;
};

QThreadPool& ReadPool() {
    static QThreadPool pool;
    return pool;
}

// Reads the duration of an mp3 or ogg in a worker thread, at once; ffprobe
// reads what that reader does not know.
class AudioDurationRead : public MediaProcess {
public:
    AudioDurationRead(ProcessRunner& runner, const QString& path) : m_runner(runner), m_path(path) {
        connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { read(m_watcher.result()); });
        m_watcher.setFuture(QtConcurrent::run(&ReadPool(), [path] {
            shell::LowerThreadPriority();
            return AudioFileSeconds(path);
        }));
    }

    bool isRunning() const override { return m_running; }
    void kill() override {
        // The worker ends by itself; what it finds is dropped.
        m_running = false;
        m_watcher.disconnect(this);
        if (m_probe) m_probe->kill();
    }
    QByteArray output() const override { return m_output; }
    QString confinementRefused() const override {
        return m_probe ? m_probe->confinementRefused() : QString();
    }

private:
    void read(std::optional<double> seconds) {
        if (!seconds) {
            m_probe = std::make_unique<ProbeDurationRead>(m_runner, m_path);
            connect(m_probe.get(), &MediaProcess::finished, this, [this](int code, bool normal) {
                m_output = m_probe->output();
                m_running = false;
                emit finished(code, normal);
            });
            return;
        }
        m_output = QByteArray::number(*seconds, 'f', 6);
        m_running = false;
        emit finished(0, true);
    }

    ProcessRunner& m_runner;
    QString m_path;
    QFutureWatcher<std::optional<double>> m_watcher;
    std::unique_ptr<MediaProcess> m_probe;
    QByteArray m_output;
    bool m_running = true;
};

class QtProcessRunner : public ProcessRunner {
public:
    std::unique_ptr<MediaProcess> start(const ProcessSpec& spec) override {
        return std::make_unique<QtMediaProcess>(spec);
    }
    // The audio outputs are read here, without a program to start: on a
    // short sound, ffprobe's start-up would cost as much as ffmpeg's work.
    std::unique_ptr<MediaProcess> startDurationRead(const QString& path) override {
        // An opened file tells its kind by the name it was opened under.
        const QString named = namedDescriptors({path}).isEmpty() ? path : QFile::symLinkTarget(path);
        const QString extension = named.section(u'.', -1).toLower();
        if (extension == QLatin1String("mp3") || extension == QLatin1String("ogg"))
            return std::make_unique<AudioDurationRead>(*this, path);
        return ProcessRunner::startDurationRead(path);
    }
};

} // namespace

QStringList MediaInput(const QString& path) {
    return {QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"),
            QStringLiteral("-format_whitelist"),
            kMediaReaders,
            QStringLiteral("-i"),
            QStringLiteral("file:") + path};
}

ProcessSpec PacketProbeSpec(const QString& ffprobe, const QString& path, const QString& entries,
                            const QString& intervals) {
    ProcessSpec spec;
    spec.program = ffprobe;
    spec.arguments =
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), entries};
    if (!intervals.isEmpty()) spec.arguments << QStringLiteral("-read_intervals") << intervals;
    spec.arguments << QStringLiteral("-of") << QStringLiteral("compact=p=0") << MediaInput(path);
    spec.captureOutput = true;
    return spec;
}

ProcessSpec DurationProbeSpec(const QString& ffprobe, const QString& path) {
    return PacketProbeSpec(ffprobe, path,
                           QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time"));
}

std::unique_ptr<MediaProcess> ProcessRunner::startDurationRead(const QString& path) {
    return std::make_unique<ProbeDurationRead>(*this, path);
}

std::shared_ptr<ProcessRunner> DefaultProcessRunner() {
    static auto runner = std::make_shared<QtProcessRunner>();
    return runner;
}

} // namespace vellumo::media
