/*
 * Decides whether an open file may be played by having ffprobe read one packet of it. start() vets
 * the descriptor and launches the probe; the probe's end and a timer both lead to probeEnded(),
 * which sends the verdict through ended(). A non-null m_probe marks a check under way, and
 * cancel() clears it without a signal.
 */
#include "media/playcheck.h"

#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

namespace vellumo::media {

namespace {

// A probe that has not read the file's first packet by then never will.
constexpr int kCheckTimeoutMs = 20000;

} // namespace

ProcessSpec PlayCheckSpec(const QString& ffprobe, const QString& path) {
    return PacketProbeSpec(ffprobe, path, QStringLiteral("packet=stream_index"), QStringLiteral("%+#1"));
}

PlayCheck::PlayCheck(std::shared_ptr<ProcessRunner> runner, QObject* parent)
    : QObject(parent), m_runner(runner ? std::move(runner) : DefaultProcessRunner()) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { probeEnded(-1, false); });
}

PlayCheck::~PlayCheck() {
    cancel();
}

void PlayCheck::start(int fd) {
    cancel();
    // Only a regular file is read: a pipe would hold whoever opens it, a
    // device would never end.
    struct stat info {};
    // These early refusals emit ended() before start() returns, so a caller must connect first.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        emit ended(QStringLiteral("Le fichier n'est pas lu\u00A0: ce n'est pas un fichier ordinaire."));
        return;
    }
    // The duplicate outlives a close of the caller's fd; the runner lifts close-on-exec in the
    // probe's child alone.
    m_checked.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!m_checked.valid()) {
        emit ended(
            QStringLiteral("Le fichier n'est pas lu\u00A0: il n'a pas pu être vérifié (trop de fichiers "
                           "ouverts)."));
        return;
    }
    // ffprobe reads only the files it is handed opened.
    m_probe = m_runner->start(PlayCheckSpec(m_runner->toolPath(QStringLiteral("ffprobe")),
                                            shell::OpenedDescriptorName(m_checked.fd)));
    connect(m_probe.get(), &MediaProcess::finished, this,
            [this](int code, bool normal) { probeEnded(code, normal); });
    m_timeout.start(kCheckTimeoutMs);
}

void PlayCheck::cancel() {
    m_timeout.stop();
    m_checked.reset();
    if (!m_probe) return;
    m_probe->kill();
    // Deletion waits for the event loop, as cancel() may be called while the process is emitting.
    m_probe.release()->deleteLater();
}

void PlayCheck::probeEnded(int exitCode, bool normalExit) {
    m_timeout.stop();
    if (!m_probe) return;
    // Still running means the timer fired; kill() sends no finished(), so this is not entered
    // twice.
    if (m_probe->isRunning()) m_probe->kill();
    const QString refused = m_probe->confinementRefused();
    // Exit code 0 is not enough: a packet must be listed, as in "stream_index=0".
    const bool packet = normalExit && exitCode == 0 &&
                        QString::fromUtf8(m_probe->output()).contains(QLatin1String("stream_index="));
    // Not deleted here: this may run inside the process's own signal.
    m_probe.release()->deleteLater();
    m_checked.reset();
    QString refusal;
    // Tested first, because a refused confinement also arrives as -1 and would otherwise get the
    // "try again" text.
    if (!refused.isEmpty())
        refusal = QStringLiteral("Le fichier n'est pas lu\u00A0: le programme qui le vérifie n'a pas pu être "
                                 "isolé du reste de vos fichiers (") +
                  refused + QStringLiteral(").");
    else if (exitCode < 0 || !normalExit)
        refusal = QStringLiteral("Le fichier n'est pas lu\u00A0: sa vérification n'a pas abouti. Essayez de "
                                 "nouveau, ou choisissez un autre fichier.");
    else if (!packet)
        refusal = QStringLiteral("Le fichier n'est pas lu\u00A0: ce n'est pas un fichier audio ou vidéo que "
                                 "le lecteur accepte (c'est peut-être une liste de lecture qui nomme "
                                 "d'autres fichiers).");
    // Sent last, with the probe and descriptor given up, so a slot may call start() again.
    emit ended(refusal);
}

} // namespace vellumo::media
