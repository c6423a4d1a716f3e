#pragma once
// A process runner whose programs do what the test says: ffprobe answers
// with a given report at once, each ffmpeg describes its input on its error
// output as it starts (or fails at once on a file it cannot read) and then
// waits until the test writes its files and ends it.

#include "media/processrunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace vellumo::testing {

class FakeProcess : public media::MediaProcess {
public:
    media::ProcessSpec spec;
    bool running = true;
    bool killed = false;
    QByteArray out;
    // Counts the kill where it outlives this process (the engine deletes a
    // process it killed).
    std::shared_ptr<int> kills;

    bool isRunning() const override { return running; }
    void kill() override {
        running = false;
        killed = true;
        if (kills) ++*kills;
    }
    QByteArray output() const override { return out; }
    QString confinementRefused() const override { return refused; }
    QString refused;

    // The argument after option, with a "file:" prefix taken off.
    QString argAfter(const QString& option) const {
        const qsizetype i = spec.arguments.indexOf(option);
        QString v = i >= 0 ? spec.arguments.value(i + 1) : QString();
        return v.startsWith(QLatin1String("file:")) ? v.mid(5) : v;
    }
    QString outputArg() const {
        const qsizetype i = spec.arguments.indexOf(QStringLiteral("-y"));
        const QString v = spec.arguments.value(i - 1);
        return v.startsWith(QLatin1String("file:")) ? v.mid(5) : v;
    }
    QString progressFile() const { return argAfter(QStringLiteral("-progress")); }
    QString extension() const { return outputArg().section(u'.', -1); }

    void writeProgress(const QByteArray& text) const {
        QFile f(progressFile());
        if (f.open(QIODevice::WriteOnly)) f.write(text);
    }
    // Seconds that ffmpeg reports it wrote when it ends well.
    double writtenSeconds = 10;

    // Writes the output (when given) and ends with the exit code; ending
    // well, ffmpeg closes its progress with the time it wrote.
    void end(int code, const QByteArray& written = "data", const QByteArray& errors = {},
             bool normal = true) {
        if (code == 0 && normal) {
            QFile f(progressFile());
            if (f.open(QIODevice::Append))
                f.write("out_time_us=" + QByteArray::number(qint64(writtenSeconds * 1e6)) +
                        "\nprogress=end\n");
        }
        if (!written.isEmpty()) {
            QFile f(outputArg());
            if (f.open(QIODevice::WriteOnly)) f.write(written);
        }
        if (!errors.isEmpty()) {
            QFile f(spec.errorLogPath);
            if (f.open(QIODevice::WriteOnly)) f.write(errors);
        }
        running = false;
        emit finished(code, normal);
        // The duration read that checks the output answers at once.
        QCoreApplication::sendPostedEvents();
    }
};

// The engine hands the programs the files it opened ("/proc/self/fd/N"):
// the fake programs take them by the names those files have, found while the
// engine holds them.
inline QString OpenedFilePath(const QString& argument) {
    const QString prefix = argument.startsWith(QLatin1String("file:")) ? QStringLiteral("file:") : QString();
    const QString name = argument.mid(prefix.size());
    if (!name.startsWith(QLatin1String("/proc/self/fd/"))) return argument;
    return prefix + QFile::symLinkTarget(name);
}

class FakeRunner : public media::ProcessRunner {
public:
    QByteArray probeReport =
        "[STREAM]\nindex=0\ncodec_long_name=Fake\n[/STREAM]\n[FORMAT]\nduration=10.000000\n"
        "[/FORMAT]\n";
    // What ffmpeg writes of its input as it starts.
    QByteArray ffmpegDescription = "Input #0, fake, from 'file:source':\n"
                                   "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s\n"
                                   "  Stream #0:0: Audio: fake, 44100 Hz, mono\nStream mapping:\n";
    int probes = 0;         // of sources
    QStringList unreadable; // sources that ffprobe and ffmpeg cannot read
    // What is read in every output: its duration.
    QByteArray outputDuration = "10.000000\n";
    std::vector<QPointer<FakeProcess>> ffmpeg; // every ffmpeg started, in order
    std::vector<QPointer<FakeProcess>> sourceProbes;
    std::shared_ptr<int> ffmpegKills = std::make_shared<int>(0);
    // The programs ("ffprobe", "ffmpeg", "durée": the read of an output's
    // duration) the system will not confine: each ends at once, unrun,
    // telling so.
    QStringList unconfined;
    static inline const QString kRefusal = QStringLiteral("le système a refusé d'en appliquer les règles");

    // A probe of a source has not answered yet.
    bool probing() const {
        for (const auto& p : sourceProbes)
            if (p && p->running) return true;
        return false;
    }

    // Waits until n ffmpeg processes run and the probe has answered.
    bool waitRunning(size_t n) const {
        return QTest::qWaitFor([&] { return running().size() == n && !probing(); }, 5000);
    }

    std::unique_ptr<media::MediaProcess> start(const media::ProcessSpec& spec) override {
        auto p = std::make_unique<FakeProcess>();
        p->spec = spec;
        for (QString& argument : p->spec.arguments)
            argument = OpenedFilePath(argument);
        if (unconfined.contains(spec.program.section(u'/', -1))) {
            if (spec.program.endsWith(QLatin1String("ffmpeg"))) ffmpeg.emplace_back(p.get());
            refuse(p.get());
            return p;
        }
        if (spec.program.endsWith(QLatin1String("ffprobe"))) {
            ++probes;
            sourceProbes.emplace_back(p.get());
            const int code = unreadable.contains(p->argAfter(QStringLiteral("-i"))) ? 1 : 0;
            p->out = code ? QByteArray() : probeReport;
            answerSoon(p.get(), code);
        } else {
            p->kills = ffmpegKills;
            ffmpeg.emplace_back(p.get());
            const QString source = p->argAfter(QStringLiteral("-i"));
            QFile errors(spec.errorLogPath);
            if (unreadable.contains(source)) {
                if (errors.open(QIODevice::WriteOnly))
                    errors.write(source.section(u'/', -1).toUtf8() +
                                 ": Invalid data found when processing input\n");
                p->running = false;
                answerSoon(p.get(), 1);
            } else if (errors.open(QIODevice::WriteOnly)) {
                errors.write(ffmpegDescription);
            }
        }
        return p;
    }
    // The duration read in an output: outputDuration, at once.
    std::unique_ptr<media::MediaProcess> startDurationRead(const QString& path) override {
        auto p = std::make_unique<FakeProcess>();
        p->spec.arguments = {OpenedFilePath(path)};
        if (unconfined.contains(QStringLiteral("durée"))) {
            refuse(p.get());
            return p;
        }
        p->out = outputDuration;
        answerSoon(p.get(), 0);
        return p;
    }
    QString toolPath(const QString& name) const override { return QStringLiteral("/fake/") + name; }

    static void refuse(FakeProcess* p) {
        p->running = false;
        p->refused = kRefusal;
        QTimer::singleShot(0, p, [p] { emit p->finished(-1, false); });
    }
    static void answerSoon(FakeProcess* p, int code) {
        QTimer::singleShot(0, p, [p, code] {
            p->running = false;
            emit p->finished(code, true);
        });
    }

    std::vector<FakeProcess*> running() const {
        std::vector<FakeProcess*> out;
        for (const auto& p : ffmpeg)
            if (p && p->running) out.push_back(p);
        return out;
    }
};

} // namespace vellumo::testing
