#include "media/converterengine.h"

#include "media/waitlist.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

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

bool replaceFile(const QString& from, const QString& to) {
    // rename() replaces the target in one step: a reader never sees it gone.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

ConverterEngine::ConverterEngine(ConversionWaitList& waitList, std::shared_ptr<ProcessRunner> runner,
                                 QObject* parent)
    : QObject(parent), m_waitList(waitList), m_runner(runner ? std::move(runner) : DefaultProcessRunner()),
      m_title(QStringLiteral("Vellumo")), m_temp(shell::GetTempFolder() + QStringLiteral("/convert-XXXXXX")) {
    m_poll.setInterval(500);
    connect(&m_poll, &QTimer::timeout, this, &ConverterEngine::PollProgress);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { probeEnded(true); });
}

ConverterEngine::~ConverterEngine() {
    stop();
}

QString ConverterEngine::progressPath(int row) const {
    return m_temp.filePath(QStringLiteral("~ffout_") + ConversionTargets()[row].extension +
                           QStringLiteral(".txt"));
}
QString ConverterEngine::errorLogPath(int row) const {
    return m_temp.filePath(QStringLiteral("~fferr_") + ConversionTargets()[row].extension +
                           QStringLiteral(".txt"));
}
QString ConverterEngine::partialPath(int row) const {
    return shell::SiblingName(m_source, QStringLiteral("~part.") + ConversionTargets()[row].extension);
}

void ConverterEngine::appendLog(const QString& text) {
    m_log += text;
    emit logAppended(text);
}

bool ConverterEngine::SetUpCurrentItem() {
    m_needsSetUp = false;
    const auto parts = ParseConversionRequest(m_request);
    m_source = m_request.section(u'|', 0, 0);
    m_formats = m_request.section(u'|', 1);
    if (!m_log.isEmpty()) appendLog(QStringLiteral("\n") + QString(28, u'=') + QStringLiteral("\n"));
    appendLog(QStringLiteral("Fichier à convertir : ") + m_source + QStringLiteral("\nFormats de sortie : ") +
              m_formats);
    PrepareTargets(parts);
    if (parts) {
        for (const QString& word : parts->unconvertible)
            appendLog(QStringLiteral("\n") + word + QStringLiteral(" : non convertible"));
    }
    m_valid = parts && std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const Row& r) { return r.state == RowState::Pending; });
    if (!m_valid) {
        appendLog(QStringLiteral("\nAucun format à convertir : demande ignorée"));
        m_buttons.start = m_buttons.cancel = false;
        emit changed();
        return false;
    }
    ProbeMedia();
    emit changed();
    return true;
}

void ConverterEngine::PrepareTargets(const std::optional<ConversionRequestParts>& parts) {
    for (int i = 0; i < kTargetCount; ++i) {
        Row& row = m_rows[i];
        row = Row{};
        if (parts && parts->rows[i]) {
            // Converting a file into its own format would write over it.
            if (shell::SiblingName(m_source, ConversionTargets()[i].extension) == m_source)
                appendLog(QStringLiteral("\n") + ConversionTargets()[i].extension +
                          QStringLiteral(" : format du fichier à convertir, ignoré"));
            else
                row.state = RowState::Pending;
        }
        QFile::remove(progressPath(i));
        QFile::remove(errorLogPath(i));
    }
    m_pollTicks = 0;
    m_buttons.start = m_buttons.cancel = true;
}

void ConverterEngine::ProbeMedia() {
    m_probe.reset();
    m_durationText.clear();
    m_totalSeconds = 0;
    ProcessSpec spec;
    spec.program = m_runner->toolPath(QStringLiteral("ffprobe"));
    spec.arguments = {QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                      QStringLiteral("file:") + m_source, QStringLiteral("-show_format"),
                      QStringLiteral("-show_streams")};
    spec.captureOutput = true;
    m_probe = m_runner->start(spec);
    connect(m_probe.get(), &MediaProcess::finished, this, [this] { probeEnded(false); });
    m_probeTimer.start(m_probeTimeout);
}

void ConverterEngine::probeEnded(bool timedOut) {
    m_probeTimer.stop();
    if (!m_probe) return;
    if (timedOut) m_probe->kill();
    const ProbeReport report = ParseProbeReport(QString::fromUtf8(m_probe->output()));
    // Not deleted here: this may run inside the process's own signal.
    m_probe.release()->deleteLater();
    appendLog(QStringLiteral("\nInformations sur le fichier :"));
    for (QString line : report.logLines) {
        // The probe was given the file by URL; the log shows its path.
        line.replace(QStringLiteral(" : file:") + m_source, QStringLiteral(" : ") + m_source);
        appendLog(QStringLiteral("\n") + line);
    }
    m_totalSeconds = WholeSeconds(report.duration);
    m_durationText = FormatDuration(m_totalSeconds);
    appendLog(QStringLiteral("\n  Durée : ") + m_durationText);
    emit changed();
    if (m_startAfterProbe) {
        m_startAfterProbe = false;
        startProcesses();
    }
}

bool ConverterEngine::StartConversions() {
    if (m_converting) return false;
    if (m_needsSetUp && !SetUpCurrentItem()) return false;
    if (!m_valid) return false;
    m_converting = true;
    m_buttons.start = false;
    if (m_probe)
        m_startAfterProbe = true;
    else
        startProcesses();
    emit changed();
    return true;
}

void ConverterEngine::startProcesses() {
    const QString ffmpeg = m_runner->toolPath(QStringLiteral("ffmpeg"));
    for (int i = 0; i < kTargetCount; ++i) {
        if (m_rows[i].state != RowState::Pending) continue;
        m_rows[i].barVisible = true;
        QFile::remove(partialPath(i));
        ProcessSpec spec;
        spec.program = ffmpeg;
        spec.arguments =
            QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
                        QStringLiteral("file:") + m_source}
            << ConversionTargets()[i].options
            << QStringList{QStringLiteral("file:") + partialPath(i), QStringLiteral("-y"),
                           QStringLiteral("-progress"), QStringLiteral("file:") + progressPath(i)};
        spec.errorLogPath = errorLogPath(i);
        m_processes[i] = m_runner->start(spec);
        connect(m_processes[i].get(), &MediaProcess::finished, this,
                [this, i](int code, bool normal) { rowFinished(i, code, normal); });
    }
    m_poll.start();
    appendLog(QStringLiteral("\nConversion en cours"));
    emit changed();
}

void ConverterEngine::PollProgress() {
    if (++m_pollTicks < 3) return;
    bool any = false;
    for (int i = 0; i < kTargetCount; ++i) {
        Row& row = m_rows[i];
        if (row.state != RowState::Pending || !m_processes[i]) continue;
        const ProgressState progress = ParseProgress(readWhole(progressPath(i)));
        if (!progress.hasTime || m_totalSeconds <= 0) continue;
        row.percent = ProgressPercent(progress.elapsedSeconds, m_totalSeconds);
        row.fraction = double(progress.elapsedSeconds) / m_totalSeconds;
        any = true;
    }
    if (any) emit changed();
}

void ConverterEngine::rowFinished(int i, int exitCode, bool normalExit) {
    if (!m_processes[i]) return;
    m_processes[i].release()->deleteLater();
    Row& row = m_rows[i];
    const ProgressState progress = ParseProgress(readWhole(progressPath(i)));
    if (progress.hasTime && m_totalSeconds > 0) {
        row.percent = ProgressPercent(progress.elapsedSeconds, m_totalSeconds);
        row.fraction = double(progress.elapsedSeconds) / m_totalSeconds;
    }
    const QString ext = ConversionTargets()[i].extension;
    const QString part = partialPath(i);
    const bool ok = normalExit && exitCode == 0 && QFileInfo(part).size() > 0 &&
                    replaceFile(part, shell::SiblingName(m_source, ext));
    if (ok) {
        row.state = RowState::Done;
        // ffmpeg's last report often falls short of the end: a file done
        // shows a full bar.
        row.percent = 100;
        row.fraction = 1.0;
        appendLog(QStringLiteral("\nConversion en ") + ext + QStringLiteral(" terminée"));
    } else {
        row.state = RowState::Failed;
        QFile::remove(part);
        appendLog(QStringLiteral("\nConversion en ") + ext + QStringLiteral(" impossible"));
        for (const QString& line : lastLines(errorLogPath(i), 3))
            appendLog(QStringLiteral("\n  ") + line);
    }
    QFile::remove(progressPath(i));
    QFile::remove(errorLogPath(i));
    emit changed();
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.state == RowState::Pending; }))
        endFile();
}

void ConverterEngine::endFile() {
    m_poll.stop();
    m_converting = false;
    m_pollTicks = 0;
    const bool ok =
        std::none_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.state == RowState::Failed; });
    const bool sourceGone = !shell::FileExists(m_source);
    if (sourceGone)
        appendLog(QStringLiteral("\nLe fichier à convertir n'a pas été trouvé !"));
    else if (ok)
        appendLog(QStringLiteral("\nConversion terminée"));
    else
        appendLog(QStringLiteral("\nLa conversion de fichier a échoué !"));
    m_buttons = Buttons{false, false, true};
    emit changed();
    emit fileEnded(ok);
    if (!ok && !sourceGone) {
        shell::ShowMessage(QStringLiteral("La conversion de fichier a échoué !"), shell::ButtonsOk,
                           shell::IconCritical, QStringLiteral("Conversion de fichier"));
        // The request stays queued for a later try; this run moves past it.
        m_failed.insert(m_request);
    }
    // A request whose file is gone can never be converted: it leaves the list.
    nextItem(ok || sourceGone);
}

void ConverterEngine::NextQueueItem() {
    nextItem(true);
}

void ConverterEngine::nextItem(bool removeCurrent) {
    if (removeCurrent)
        m_waitList.remove(m_request);
    else {
        m_request.clear();
        m_waitList.load();
    }
    for (;;) {
        const QStringList& rows = m_waitList.rows();
        const auto next = std::find_if(rows.begin(), rows.end(),
                                       [this](const QString& r) { return !m_failed.contains(r); });
        if (next == rows.end()) {
            m_request.clear();
            m_valid = false;
            emit changed();
            emit queueFinished();
            return;
        }
        m_request = *next;
        if (SetUpCurrentItem()) break;
        // A request that can never be converted leaves the list.
        QString gone = m_request;
        m_waitList.remove(gone);
        m_request.clear();
    }
    if (m_mode == 2) StartConversions();
}

void ConverterEngine::launch(const QRect& caller) {
    if (m_converting) return;
    m_buttons.terminate = false;
    const int queued = m_waitList.count();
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
    m_startAfterProbe = false;
    if (m_probe) m_probe->kill();
    m_probe.reset();
    for (int i = 0; i < kTargetCount; ++i) {
        if (m_processes[i]) m_processes[i]->kill();
        m_processes[i].reset();
    }
    m_converting = false;
}

void ConverterEngine::removeRowFiles(int i) {
    QFile::remove(progressPath(i));
    QFile::remove(errorLogPath(i));
    if (m_rows[i].state == RowState::Pending && !m_source.isEmpty()) QFile::remove(partialPath(i));
}

void ConverterEngine::cancel() {
    killAll();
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

void ConverterEngine::stop() {
    killAll();
    for (int i = 0; i < kTargetCount; ++i)
        removeRowFiles(i);
}

} // namespace vellumo::media
