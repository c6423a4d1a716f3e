#include "media/converterengine.h"

#include "media/waitlist.h"
#include "platform/filewrite.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellumo::media {

namespace {

QByteArray readWhole(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The last few lines ffmpeg wrote to its error output: why it failed.
QStringList lastLines(const QString& path, int count) {
    QStringList lines = QString::fromUtf8(readWhole(path))
                            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines;
}

// Near the end, an encoder may drop or pad a fraction of a second; a full
// disk or a killed encoder loses much more.
bool wholeDuration(double output, double written) {
    if (output < 0) return false; // it could not be read
    if (written <= 0) return output > 0;
    return output >= written - (0.5 + written * 0.01);
}

// The outputs that are read back after ffmpeg: a reader of their frames
// runs in the program itself (AudioFileSeconds). The video outputs are held
// to ffmpeg's own report, the time and the bytes it wrote: reading them would
// mean starting ffprobe after ffmpeg, which every row would wait for.
bool readBack(int row) {
    const QString& extension = ConversionTargets()[row].extension;
    return extension == QLatin1String("mp3") || extension == QLatin1String("ogg");
}

QString seconds(double value) {
    return QLocale(QLocale::French).toString(value, 'f', 2) + QStringLiteral(" s");
}

// A disk that refused an output and has less room than one of ffmpeg's
// write buffers left is full.
constexpr qint64 kNearlyFull = 32 << 10;

// ffmpeg's name of the container a target's extension stands for.
QString OutputFormat(const QString& extension) {
    return extension == QLatin1String("ogv") ? QStringLiteral("ogg") : extension;
}

// The bytes in the file descriptor fd holds; -1 when unknown.
qint64 heldSize(int fd) {
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 ? qint64(info.st_size) : -1;
}

} // namespace

ConverterEngine::ConverterEngine(ConversionWaitList& waitList, std::shared_ptr<ProcessRunner> runner,
                                 QObject* parent)
    : QObject(parent), m_waitList(waitList), m_runner(runner ? std::move(runner) : DefaultProcessRunner()),
      m_title(QStringLiteral("Vellumo")), m_temp(QStringLiteral("convert")) {
    m_poll.setInterval(500);
    connect(&m_poll, &QTimer::timeout, this, &ConverterEngine::PollProgress);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { probeEnded(true, -1, false); });
}

ConverterEngine::~ConverterEngine() {
    stop();
}

QString ConverterEngine::progressPath(int row) const {
    return privateFile(QStringLiteral("~ffout_") + ConversionTargets()[row].extension +
                       QStringLiteral(".txt"));
}
QString ConverterEngine::errorLogPath(int row) const {
    return privateFile(QStringLiteral("~fferr_") + ConversionTargets()[row].extension +
                       QStringLiteral(".txt"));
}
QString ConverterEngine::probeLogPath() const {
    return privateFile(QStringLiteral("~ffprobe.txt"));
}
QString ConverterEngine::partialPath(int row) const {
    // Named after the source with this conversion's mark: no other
    // converter's, nor one a dead process of the same id recorded.
    return shell::SiblingName(m_source, m_partialMark + ConversionTargets()[row].extension);
}
QString ConverterEngine::partialName(int row) const {
    return shell::GetFileName(partialPath(row));
}
QString ConverterEngine::outputName(int row) const {
    return shell::GetFileName(shell::SiblingName(m_source, ConversionTargets()[row].extension));
}
QString ConverterEngine::partialOpenedName(int row) const {
    return shell::OpenedDescriptorName(m_outputs[row].fd);
}

QString ConverterEngine::shownLine(const QString& line) const {
    const QString source = m_held.openedName();
    QString shown = shell::ShownUnder(shell::ShownUnder(line, QStringLiteral("file:") + source, m_source),
                                      source, m_source);
    for (int row = 0; row < kTargetCount; ++row)
        if (m_outputs[row].valid()) {
            const QString output = partialOpenedName(row);
            shown = shell::ShownUnder(
                shell::ShownUnder(shown, QStringLiteral("file:") + output, partialPath(row)), output,
                partialPath(row));
        }
    return shown;
}

void ConverterEngine::appendLog(const QString& text) {
    m_log += text;
    emit logAppended(text);
}

bool ConverterEngine::setUp(bool startsAtOnce) {
    m_needsSetUp = false;
    const auto parts = ParseConversionRequest(m_request);
    m_source = m_request.section(u'|', 0, 0);
    m_formats = m_request.section(u'|', 1);
    // Nothing of the file before may show beside this one.
    m_durationText.clear();
    m_sourceSeconds = 0;
    m_diskFull = false;
    if (!m_log.isEmpty()) appendLog(QStringLiteral("\n") + QString(28, u'=') + QStringLiteral("\n"));
    appendLog(QStringLiteral("Fichier à convertir : ") + m_source + QStringLiteral("\nFormats de sortie : ") +
              m_formats);
    PrepareTargets(parts);
    if (parts) {
        for (const QString& word : parts->unconvertible)
            appendLog(QStringLiteral("\n") + word + QStringLiteral("\u00A0: non convertible"));
    }
    m_valid = parts && std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const Row& r) { return r.state == RowState::Pending; });
    if (!m_valid) appendLog(QStringLiteral("\nAucun format à convertir\u00A0: demande ignorée"));
    if (m_valid && !holdSource()) {
        m_valid = false;
        for (Row& row : m_rows)
            row = Row{};
    }
    if (!m_valid) {
        m_buttons.start = m_buttons.cancel = false;
        emit changed();
        return false;
    }
    // ffprobe starts as slowly as ffmpeg: beside ffmpeg, on a busy machine,
    // it would take a share of ffmpeg's cores. A file that waits for the
    // author is probed meanwhile; one that starts at once is described by
    // ffmpeg itself.
    if (startsAtOnce) {
        m_probe.reset();
        m_describedByFfmpeg = true;
    } else {
        ProbeMedia();
    }
    emit changed();
    return true;
}

// Opens the source where its request was queued; a source that cannot be
// is told, and the request is not converted.
bool ConverterEngine::holdSource() {
    const HeldSource::Opening opening = m_held.open(m_source);
    if (opening == HeldSource::Opening::Opened) return true;
    appendLog(QStringLiteral("\n") + HeldSourceRefusal(opening));
    // A link, or a file of another kind, is told again when the run stops:
    // the author may not have expected it.
    if (opening == HeldSource::Opening::Linked)
        m_runFailures << shell::GetFileName(m_source) +
                             QStringLiteral("\u00A0: lien vers un autre fichier, non lu");
    else if (opening == HeldSource::Opening::NotRegular)
        m_runFailures << shell::GetFileName(m_source) +
                             QStringLiteral("\u00A0: pas un fichier ordinaire, non lu");
    return false;
}

void ConverterEngine::PrepareTargets(const std::optional<ConversionRequestParts>& parts) {
    for (int i = 0; i < kTargetCount; ++i) {
        Row& row = m_rows[i];
        row = Row{};
        if (parts && parts->rows[i]) {
            // Converting a file into its own format would write over it.
            if (shell::SiblingName(m_source, ConversionTargets()[i].extension) == m_source)
                appendLog(QStringLiteral("\n") + ConversionTargets()[i].extension +
                          QStringLiteral("\u00A0: format du fichier à convertir, ignoré"));
            else
                row.state = RowState::Pending;
        }
        m_checked[i] = false;
        m_silence[i] = false;
        QFile::remove(progressPath(i));
        QFile::remove(errorLogPath(i));
    }
    m_describedByFfmpeg = false;
    m_described = false;
    m_pollTicks = 0;
    m_buttons.start = m_buttons.cancel = true;
}

void ConverterEngine::ProbeMedia() {
    m_probe.reset();
    ProcessSpec spec;
    spec.program = m_runner->toolPath(QStringLiteral("ffprobe"));
    spec.arguments = QStringList{QStringLiteral("-hide_banner")} + MediaInput(m_held.openedName()) +
                     QStringList{QStringLiteral("-show_format"), QStringLiteral("-show_streams")};
    spec.captureOutput = true;
    spec.errorLogPath = probeLogPath();
    m_probe = m_runner->start(spec);
    connect(m_probe.get(), &MediaProcess::finished, this,
            [this](int code, bool normal) { probeEnded(false, code, normal); });
    m_probeTimer.start(m_probeTimeout);
}

void ConverterEngine::probeEnded(bool timedOut, int exitCode, bool normalExit) {
    m_probeTimer.stop();
    if (!m_probe) return;
    if (timedOut) m_probe->kill();
    const ProbeReport report = ParseProbeReport(QString::fromUtf8(m_probe->output()));
    const QString refused = m_probe->confinementRefused();
    // Not deleted here: this may run inside the process's own signal.
    m_probe.release()->deleteLater();
    const QString errorLog = probeLogPath();
    const QStringList errors = lastLines(errorLog, 2);
    const bool refusedKind = ReportsRefusedKind(readWhole(errorLog));
    QFile::remove(errorLog);
    if (!refused.isEmpty()) {
        unconfined(refused);
        return;
    }
    // A probe that ended by itself with an error could not read the file;
    // one that ran out of time or could not start tells nothing.
    if (!timedOut && normalExit && exitCode != 0) {
        sourceUnreadable(errors, refusedKind);
        return;
    }
    describeSource(report);
    // Outputs that ended during the probe wait for the source's duration.
    for (int i = 0; i < kTargetCount && m_converting; ++i)
        if (m_checked[i]) settleRow(i);
    if (m_converting && noRowPending()) {
        endFile(); // every row had failed before the probe ended
        return;
    }
    tellFailuresWhenIdle();
}

void ConverterEngine::describeSource(const ProbeReport& report) {
    m_described = true;
    appendLog(QStringLiteral("\nInformations sur le fichier :"));
    for (QString line : report.logLines) {
        // The probe was given the opened file by URL; the log shows its path.
        line.replace(QStringLiteral(" : file:") + m_held.openedName(), QStringLiteral(" : ") + m_source);
        appendLog(QStringLiteral("\n") + shownLine(line));
    }
    m_sourceSeconds = DurationSeconds(report.duration);
    m_durationText = FormatDuration(totalSeconds());
    appendLog(QStringLiteral("\n  Durée : ") + m_durationText);
    emit changed();
}

// The file's description that ffmpeg wrote first on the error output of
// row (or of the first row at work when row is -1), once it is whole or the
// process has ended.
void ConverterEngine::describeFromFfmpeg(int row, bool ended) {
    if (!m_describedByFfmpeg || m_described) return;
    for (int i = 0; i < kTargetCount && row < 0; ++i)
        if (m_processes[i]) row = i;
    if (row < 0) return;
    InputDescription input = ParseFfmpegInput(readWhole(errorLogPath(row)));
    if (!input.opened || !(input.complete || ended)) return;
    input.report.logLines << QStringLiteral("  Nom DOS : ") + m_source
                          << QStringLiteral("  Taille : ") + QString::number(m_held.identity().size) +
                                 QStringLiteral(" octets");
    describeSource(input.report);
}

// A file without sound asked for as mp3 or ogg: ffmpeg finds nothing to
// write. Its sound is silence as long as the file, which the row writes
// instead; false when the file is not known to be silent.
bool ConverterEngine::startSilence(int i, const InputDescription& input) {
    const double length = DurationSeconds(input.report.duration);
    if (!readBack(i) || m_silence[i] || !input.opened || input.hasSound || length <= 0) return false;
    m_silence[i] = true;
    appendLog(
        QStringLiteral("\n") + ConversionTargets()[i].extension +
        QStringLiteral("\u00A0: le fichier à convertir n'a pas de son, le fichier obtenu sera silencieux"));
    startRow(i, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("anullsrc=r=44100:cl=mono:d=") + input.report.duration});
    return true;
}

// Starts row's ffmpeg on input (its input options and name), into the row's
// partial output, with its progress and error files.
void ConverterEngine::startRow(int i, const QStringList& input) {
    // ffmpeg writes only the files it is handed opened: its progress too.
    const shell::Descriptor progress(::open(QFile::encodeName(progressPath(i)).constData(),
                                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    ProcessSpec spec;
    spec.program = m_runner->toolPath(QStringLiteral("ffmpeg"));
    spec.arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin")}
                     << input
                     << ConversionTargets()[i].options
                     // The opened output's name tells ffmpeg no format.
                     << QStringList{QStringLiteral("-f"), OutputFormat(ConversionTargets()[i].extension)}
                     << QStringList{QStringLiteral("file:") + partialOpenedName(i), QStringLiteral("-y"),
                                    QStringLiteral("-progress"),
                                    QStringLiteral("file:") + shell::OpenedDescriptorName(progress.fd)};
    spec.errorLogPath = errorLogPath(i);
    m_processes[i] = m_runner->start(spec);
    connect(m_processes[i].get(), &MediaProcess::finished, this,
            [this, i](int code, bool normal) { rowFinished(i, code, normal); });
}

// The source cannot be read at all, or is of a kind the programs may not
// read (refusedKind): it never will be, so its request leaves the queue,
// with a note, as a missing source does.
void ConverterEngine::sourceUnreadable(const QStringList& why, bool refusedKind) {
    stop();
    for (Row& row : m_rows)
        if (row.state == RowState::Pending) row.state = RowState::Failed;
    // Only a request that was queued and could leave is said to leave.
    const bool queued = isQueued();
    QString kept;
    const bool left = leaveQueue(&kept);
    const bool leaves = queued && left;
    QString note = QStringLiteral("\nLe fichier à convertir ");
    if (refusedKind)
        note += QStringLiteral(
                    "n'est pas un fichier audio ou vidéo que le convertisseur accepte (c'est peut-être "
                    "une liste de lecture qui nomme d'autres fichiers)\u00A0: il n'a pas été converti") +
                (leaves ? QStringLiteral(" et il est retiré de la file d'attente.") : QStringLiteral("."));
    else
        note +=
            QStringLiteral("ne peut pas être lu") +
            (leaves ? QStringLiteral("\u00A0: il est retiré de la file d'attente.") : QStringLiteral("."));
    for (const QString& line : why)
        note += QStringLiteral("\n  ") + shownLine(line);
    if (!left) note += QStringLiteral("\n") + kept;
    const QString summary = refusedKind ? QStringLiteral("\u00A0: pas un fichier audio ou vidéo accepté")
                                        : QStringLiteral("\u00A0: fichier illisible");
    finishFile(false, note, leaves ? summary + QStringLiteral(", retiré de la file d'attente") : summary,
               true);
}

void ConverterEngine::unconfined(const QString& cause) {
    const bool converted =
        std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.state == RowState::Done; });
    // The other programs of this file stop, and what they were writing goes.
    stop();
    for (Row& row : m_rows)
        if (row.state == RowState::Pending) row.state = RowState::Failed;
    const bool queued = isQueued();
    finishFile(
        false,
        QStringLiteral("\nLe convertisseur n'a pas pu être isolé du reste de vos fichiers (") + cause +
            QStringLiteral(")\u00A0: ") +
            (converted ? QStringLiteral("la conversion est interrompue")
                       : QStringLiteral("rien n'a été converti")) +
            (queued ? QStringLiteral(", la demande reste dans la file d'attente.") : QStringLiteral(".")),
        queued ? QStringLiteral("\u00A0: convertisseur non isolé, gardé dans la file d'attente")
               : QStringLiteral("\u00A0: convertisseur non isolé, rien n'a été converti"),
        false);
}

bool ConverterEngine::StartConversions() {
    if (m_converting) return false;
    if (m_needsSetUp && !setUp(true)) return false;
    if (!m_valid) return false;
    // A request the wait list does not hold (one file from the format
    // check) is queued while it converts: should the program be killed, the
    // next start finds it waiting.
    if (m_queuedHere != m_request && !isQueued()) {
        QString why;
        if (m_waitList.add(m_request, &why))
            m_queuedHere = m_request;
        else
            appendLog(QStringLiteral("\n") + why.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
    m_converting = true;
    m_buttons.start = false;
    // ffmpeg does not wait for a probe: the probe only gives the log's
    // facts and the duration that the progress needs, and the check of the
    // outputs waits for its verdict.
    startProcesses();
    return true;
}

void ConverterEngine::startProcesses() {
    // Taken before ffmpeg opens the file: the outputs are of this file only.
    m_sourceIdentity = m_held.identity();
    // A partial output of this converter's former start left beside this
    // file goes first (those of converters killed earlier go at the next
    // start, as they recorded them); this start writes under names of its
    // own.
    for (int i = 0; i < kTargetCount; ++i) {
        m_outputs[i].reset();
        removePartial(i);
    }
    m_partialMark = platform::NewPartialOutputMark();
    bool started = false;
    for (int i = 0; i < kTargetCount; ++i) {
        if (m_rows[i].state != RowState::Pending) continue;
        // ffmpeg writes into the file made here, in the held folder,
        // recorded before it is made: should this process die, the next
        // start removes it.
        m_outputRecords[i] = platform::RecordTemporary(m_held.folder(), partialName(i));
        m_outputs[i].reset(m_held.createOutput(partialName(i)));
        if (m_outputs[i].valid()) platform::TemporaryMade(m_outputRecords[i], m_outputs[i].fd);
        if (!m_outputs[i].valid()) {
            removePartial(i);
            m_rows[i].state = RowState::Failed;
            appendLog(QStringLiteral("\nConversion en ") + ConversionTargets()[i].extension +
                      QStringLiteral(" impossible\n  le fichier obtenu n'a pas pu être créé"));
            continue;
        }
        m_rows[i].barVisible = true;
        startRow(i, MediaInput(m_held.openedName()));
        started = true;
    }
    if (!started) {
        endFile();
        return;
    }
    m_poll.start();
    appendLog(QStringLiteral("\nConversion en cours"));
    emit changed();
}

void ConverterEngine::PollProgress() {
    describeFromFfmpeg(-1, false);
    if (++m_pollTicks < 3) return;
    bool any = false;
    for (int i = 0; i < kTargetCount; ++i) {
        Row& row = m_rows[i];
        if (row.state != RowState::Pending || !m_processes[i]) continue;
        const ProgressState progress = ParseProgress(readWhole(progressPath(i)));
        if (!progress.hasTime || totalSeconds() <= 0) continue;
        row.percent = ProgressPercent(progress.wholeSeconds(), totalSeconds());
        row.fraction = double(progress.wholeSeconds()) / totalSeconds();
        any = true;
    }
    if (any) emit changed();
}

void ConverterEngine::rowFinished(int i, int exitCode, bool normalExit) {
    if (!m_processes[i]) return;
    const QString refused = m_processes[i]->confinementRefused();
    m_processes[i].release()->deleteLater();
    if (!refused.isEmpty()) {
        unconfined(refused);
        return;
    }
    describeFromFfmpeg(i, true);
    Row& row = m_rows[i];
    const ProgressState progress = ParseProgress(readWhole(progressPath(i)));
    if (progress.hasTime && totalSeconds() > 0) {
        row.percent = ProgressPercent(progress.wholeSeconds(), totalSeconds());
        row.fraction = double(progress.wholeSeconds()) / totalSeconds();
    }
    QFile::remove(progressPath(i));
    if (!normalExit || exitCode != 0 || heldSize(m_outputs[i].fd) <= 0) {
        if (normalExit && exitCode != 0) {
            const InputDescription input = ParseFfmpegInput(readWhole(errorLogPath(i)));
            if (startSilence(i, input)) return;
            // Without a probe, ffmpeg's failure to open the file is the
            // verdict that it cannot be read.
            if (m_describedByFfmpeg && !m_described && !input.opened && m_held.identityNow().exists) {
                sourceUnreadable(lastLines(errorLogPath(i), 2),
                                 ReportsRefusedKind(readWhole(errorLogPath(i))));
                return;
            }
        }
        failRow(i);
        return;
    }
    // On a full disk ffmpeg may end well with a cut file: its error output
    // tells it.
    if (ReportsWriteFailure(readWhole(errorLogPath(i)))) {
        failRow(i, QStringLiteral("le fichier obtenu n'a pas pu être écrit en entier"));
        return;
    }
    // What went into the output is what ffmpeg reports it wrote, not what a
    // header of the source claims: a clip's sound may end before its
    // picture, a VBR mp3 without its table of frames tells a wrong length.
    if (!progress.ended || !progress.hasTime) {
        failRow(i, QStringLiteral("la durée du fichier obtenu n'a pas été indiquée"));
        return;
    }
    m_written[i] = progress.seconds;
    if (!readBack(i)) {
        // The file on disk must hold every byte ffmpeg reports it wrote.
        if (const qint64 held = heldSize(m_outputs[i].fd);
            progress.totalSize >= 0 && held < progress.totalSize) {
            const QLocale french(QLocale::French);
            failRow(i, QStringLiteral("le fichier obtenu est incomplet (") + french.toString(held) +
                           QStringLiteral(" octets sur ") + french.toString(progress.totalSize) + u')');
            return;
        }
        m_outputSeconds[i] = progress.seconds;
        m_checked[i] = true;
        settleRow(i);
        return;
    }
    // The sound outputs are read again: the frames on disk must last what
    // ffmpeg wrote.
    m_checks[i] = m_runner->startDurationRead(partialOpenedName(i));
    connect(m_checks[i].get(), &MediaProcess::finished, this,
            [this, i](int code, bool normal) { checkEnded(i, code, normal); });
}

void ConverterEngine::checkEnded(int i, int exitCode, bool normalExit) {
    if (!m_checks[i]) return;
    const QString text = QString::fromUtf8(m_checks[i]->output()).trimmed();
    const QString refused = m_checks[i]->confinementRefused();
    m_checks[i].release()->deleteLater();
    if (!refused.isEmpty()) {
        unconfined(refused);
        return;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    m_outputSeconds[i] = normalExit && exitCode == 0 && ok ? ClampSeconds(value) : -1;
    m_checked[i] = true;
    settleRow(i);
}

void ConverterEngine::settleRow(int i) {
    if (!m_checked[i] || m_probe) return; // the source's duration comes later
    m_checked[i] = false;
    const QString ext = ConversionTargets()[i].extension;
    const double out = m_outputSeconds[i];
    if (!wholeDuration(out, m_written[i])) {
        failRow(i, out < 0 ? QStringLiteral("le fichier obtenu est illisible")
                           : QStringLiteral("le fichier obtenu est incomplet (") + seconds(out) +
                                 QStringLiteral(" sur ") + seconds(m_written[i]) + u')');
        return;
    }
    if (sourceReplaced()) {
        failRow(i, QStringLiteral("le fichier à convertir a été remplacé pendant la conversion"));
        return;
    }
    if (!m_held.rename(partialName(i), m_outputs[i].fd, outputName(i))) {
        failRow(i, QStringLiteral("le fichier obtenu n'a pas pu prendre son nom"));
        return;
    }
    m_outputs[i].reset();
    platform::TemporaryGone(std::exchange(m_outputRecords[i], 0));
    m_rows[i].state = RowState::Done;
    // ffmpeg's last report often falls short of the end: a file done
    // shows a full bar.
    m_rows[i].percent = 100;
    m_rows[i].fraction = 1.0;
    appendLog(QStringLiteral("\nConversion en ") + ext + QStringLiteral(" terminée"));
    rowSettled(i);
}

// Another file in its place; a source that is gone is no other file, and
// outputs whole of it are kept.
bool ConverterEngine::sourceReplaced() const {
    const FileIdentity now = m_held.identityNow();
    return now.exists && now != m_sourceIdentity;
}

void ConverterEngine::failRow(int i, const QString& why) {
    m_rows[i].state = RowState::Failed;
    // Looked at before the partial output goes and frees its room.
    const qint64 room = m_held.bytesAvailable();
    const bool diskFull = ReportsFullDisk(readWhole(errorLogPath(i))) || (room >= 0 && room < kNearlyFull);
    m_diskFull = m_diskFull || diskFull;
    m_outputs[i].reset();
    removePartial(i);
    appendLog(QStringLiteral("\nConversion en ") + ConversionTargets()[i].extension +
              QStringLiteral(" impossible"));
    if (!why.isEmpty()) appendLog(QStringLiteral("\n  ") + why);
    if (diskFull) appendLog(QStringLiteral("\n  Le disque est plein."));
    for (const QString& line : lastLines(errorLogPath(i), 3))
        appendLog(QStringLiteral("\n  ") + shownLine(line));
    rowSettled(i);
}

void ConverterEngine::rowSettled(int i) {
    QFile::remove(errorLogPath(i));
    emit changed();
    // ffmpeg may fail on a damaged source before the probe tells that the
    // source cannot be read: the probe has the last word.
    if (!m_probe && noRowPending()) endFile();
}

bool ConverterEngine::noRowPending() const {
    return std::none_of(m_rows.begin(), m_rows.end(),
                        [](const Row& r) { return r.state == RowState::Pending; });
}

void ConverterEngine::endFile() {
    // Outputs that took their names before the source was replaced are of
    // the former file: they go, and the request stays for the new one.
    if (sourceReplaced())
        for (int i = 0; i < kTargetCount; ++i)
            if (m_rows[i].state == RowState::Done) {
                m_held.remove(outputName(i));
                m_rows[i].state = RowState::Failed;
                appendLog(
                    QStringLiteral("\n") + ConversionTargets()[i].extension +
                    QStringLiteral("\u00A0: le fichier à convertir a été remplacé pendant la conversion, le "
                                   "fichier obtenu est retiré"));
            }
    const bool ok =
        std::none_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.state == RowState::Failed; });
    if (ok) {
        finishFile(true, {}, {}, false);
        return;
    }
    m_runDiskFull = m_runDiskFull || m_diskFull;
    const QString full = m_diskFull ? QStringLiteral(" ") + platform::kDiskFullSentence : QString();
    const QString fullNote = m_diskFull ? QStringLiteral(" (le disque est plein)") : QString();
    // A single file converted from the format check was never queued.
    if (isQueued())
        finishFile(false,
                   QStringLiteral("\nLa conversion de fichier a échoué !") + full +
                       QStringLiteral(" La demande reste dans la file d'attente."),
                   QStringLiteral("\u00A0: gardé dans la file d'attente") + fullNote, false);
    else
        finishFile(false, QStringLiteral("\nLa conversion de fichier a échoué !") + full,
                   QStringLiteral("\u00A0: conversion impossible") + fullNote, false);
}

bool ConverterEngine::isQueued() {
    m_waitList.load();
    // One queued only while it converts is not the author's queued request.
    return m_request != m_queuedHere && m_waitList.rows().contains(m_request);
}

// Takes the current request off the wait list. When the settings file keeps
// it, this run passes it by instead of converting it again, and why is
// logged, or given in why.
bool ConverterEngine::leaveQueue(QString* why) {
    QString request = m_request;
    QString message;
    if (m_waitList.remove(request, &message)) return true;
    m_failed.insert(m_request);
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (why)
        *why = message;
    else
        appendLog(QStringLiteral("\n") + message);
    return false;
}

// Rows that name nothing are dropped when a run starts: they would be
// counted as files waiting.
void ConverterEngine::dropEmptyRows() {
    if (!m_waitList.rows().contains(QString())) return;
    QString empty;
    // Kept only when the file cannot be written; nothing is lost then.
    m_waitList.remove(empty);
}

// The file's last note, then the next request. A failure is noted with
// `failure`, unless the source is gone, and told again at the run's end with
// `summary`. A request that can never be converted leaves the list (a source
// gone, or `leaves`: the caller took it off already); a failed one stays
// queued for a later try, and this run moves past it, so that nobody needs
// to be at the screen meanwhile. A request done that the list keeps is told
// at the run's end too.
void ConverterEngine::finishFile(bool ok, const QString& failure, const QString& summary, bool leaves) {
    m_poll.stop();
    m_converting = false;
    m_pollTicks = 0;
    const bool sourceGone = !m_held.identityNow().exists;
    QString kept;
    const bool left = (ok || sourceGone) && !leaves ? leaveQueue(&kept) : true;
    if (ok && sourceGone)
        // The outputs are whole: the source went after ffmpeg had read it.
        appendLog(
            QStringLiteral("\nConversion terminée\u00A0; le fichier à convertir a été supprimé pendant la "
                           "conversion"));
    else if (ok)
        appendLog(QStringLiteral("\nConversion terminée"));
    else if (sourceGone)
        appendLog(QStringLiteral("\nLe fichier à convertir n'a pas été trouvé !"));
    else {
        appendLog(failure);
        m_runFailures << shell::GetFileName(m_source) + summary;
        if (!leaves) m_failed.insert(m_request);
    }
    if (ok)
        m_queuedHere.clear();
    else
        letGoQueuedHere();
    if (!left) {
        appendLog(QStringLiteral("\n") + kept);
        if (ok) m_runKept << shell::GetFileName(m_source);
    }
    m_buttons = Buttons{false, false, true};
    emit changed();
    emit fileEnded(ok && left);
    nextItem();
}

void ConverterEngine::tellFailuresWhenIdle() {
    if ((m_runFailures.isEmpty() && m_runKept.isEmpty()) || m_converting || m_probe) return;
    const QStringList failures = std::exchange(m_runFailures, {});
    const QStringList kept = std::exchange(m_runKept, {});
    QString text;
    if (!failures.isEmpty())
        text = QStringLiteral("La conversion de fichier a échoué !") +
               (std::exchange(m_runDiskFull, false) ? QStringLiteral(" ") + platform::kDiskFullSentence
                                                    : QString()) +
               QStringLiteral("\r\n\r\n") + failures.join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\n\r\n");
    if (!kept.isEmpty())
        text += QStringLiteral("Converti, mais resté dans la file d'attente\u00A0:\r\n\r\n") +
                kept.join(QStringLiteral("\r\n")) +
                QStringLiteral(
                    "\r\n\r\nLe fichier de réglages ne peut pas être enregistré\u00A0:\r\nla conversion "
                    "sera refaite à la prochaine conversion des fichiers en attente.\r\n\r\n");
    shell::ShowMessage(text + QStringLiteral("Le détail figure dans les informations de conversion."),
                       shell::ButtonsOk, shell::IconCritical, QStringLiteral("Conversion de fichier"));
}

void ConverterEngine::NextQueueItem() {
    if (!m_request.isEmpty()) leaveQueue();
    nextItem();
}

void ConverterEngine::nextItem() {
    m_request.clear();
    m_waitList.load();
    dropEmptyRows();
    for (;;) {
        const QStringList& rows = m_waitList.rows();
        const auto next = std::find_if(rows.begin(), rows.end(), [this](const QString& r) {
            return !r.isEmpty() && !m_failed.contains(r);
        });
        if (next == rows.end()) {
            m_request.clear();
            m_held.close();
            m_valid = false;
            emit changed();
            emit queueFinished();
            tellFailuresWhenIdle();
            return;
        }
        m_request = *next;
        if (setUp(m_mode == 2)) break;
        // A request that can never be converted leaves the list.
        leaveQueue();
        m_request.clear();
    }
    if (m_mode == 2) StartConversions();
}

void ConverterEngine::launch(const QRect& caller) {
    if (m_converting) return;
    m_buttons.terminate = false;
    dropEmptyRows();
    const QStringList& rows = m_waitList.rows();
    const auto queued =
        std::count_if(rows.begin(), rows.end(), [](const QString& r) { return !r.isEmpty(); });
    if (queued > 1 && m_mode == 0) {
        const int answer = shell::ShowMessage(
            QStringLiteral("Vous avez %1 fichiers en attente de conversion.\r\n\r\n"
                           "Souhaitez-vous effectuer les conversions automatiquement sans confirmation ?")
                .arg(queued),
            shell::ButtonsYesNo, shell::IconQuestion, m_title, caller);
        m_mode = answer == shell::AnswerYes ? 2 : 1;
    }
    if (!StartConversions()) emit changed();
}

void ConverterEngine::killAll() {
    m_poll.stop();
    m_probeTimer.stop();
    if (m_probe) m_probe->kill();
    m_probe.reset();
    for (int i = 0; i < kTargetCount; ++i) {
        if (m_processes[i]) m_processes[i]->kill();
        m_processes[i].reset();
        if (m_checks[i]) m_checks[i]->kill();
        m_checks[i].reset();
        m_checked[i] = false;
    }
    m_converting = false;
}

void ConverterEngine::removeRowFiles(int i) {
    QFile::remove(progressPath(i));
    QFile::remove(errorLogPath(i));
    if (m_rows[i].state == RowState::Pending && !m_source.isEmpty()) removePartial(i);
    m_outputs[i].reset();
}

void ConverterEngine::removePartial(int i) {
    // Before the first start there is none, and no name of one.
    if (!m_partialMark.isEmpty()) m_held.remove(partialName(i));
    platform::TemporaryGone(std::exchange(m_outputRecords[i], 0));
}

// A request queued only while it converted leaves the wait list when its
// conversion stops otherwise than by a kill, as it was before.
void ConverterEngine::letGoQueuedHere() {
    if (m_queuedHere.isEmpty()) return;
    QString request = std::exchange(m_queuedHere, {});
    m_waitList.remove(request);
}

void ConverterEngine::cancel() {
    killAll();
    letGoQueuedHere();
    appendLog(QStringLiteral("\nConversion annulée"));
    for (int i = 0; i < kTargetCount; ++i) {
        removeRowFiles(i);
        m_rows[i].percent = 0;
        m_rows[i].fraction = 0;
        m_rows[i].barVisible = false;
    }
    m_pollTicks = 0;
    // A restart probes the file again and follows it to its end.
    m_needsSetUp = true;
    m_buttons.terminate = true;
    m_buttons.start = !m_request.isEmpty();
    emit changed();
}

void ConverterEngine::keepQueued() {
    if (m_queuedHere == m_request) m_queuedHere.clear();
}

void ConverterEngine::stop() {
    // Stopped while it converts (the program quits), the request stays
    // queued, to be converted later.
    if (!m_converting) letGoQueuedHere();
    killAll();
    for (int i = 0; i < kTargetCount; ++i)
        removeRowFiles(i);
}

} // namespace vellumo::media
