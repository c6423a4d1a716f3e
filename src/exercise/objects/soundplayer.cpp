/*
 * Drives a sound output through the states Closed, Loaded, Playing, Paused and Stopped. Loading a
 * descriptor initialises the output again, and the play, pause, stop and timer calls then move the
 * state along. The table in ControlsFor decides what each state permits, and the seek, mute,
 * gauge, slider-press and timer methods consult it before touching the output. Failures of the
 * output are turned into a French message built from its error code.
 */
#include "exercise/objects/soundplayer.h"

#include "shell/appstate.h"
#include "shell/messages.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString SoundErrorText(int code) {
    // The code is the index, so the order must follow SoundError: 9 gives "Fichier non trouvé.",
    // 18 the missing codec.
    static const QStringList texts = {
        QStringLiteral("Aucune erreur"),
        QStringLiteral("Commande indisponible après initialisation. Fermez d'abord le logiciel."),
        QStringLiteral("Echec de la commande. Initialisation non effectuée."),
        QStringLiteral("Erreur d'initialisation du dispositif de sortie."),
        QStringLiteral("Le dispositif de sortie est en cours d'utilisation."),
        QStringLiteral("Echec de la lecture."),
        QStringLiteral("La carte son ne supporte pas ce système audio (16bit stereo output)"),
        QStringLiteral("Erreur matérielle."),
        QStringLiteral("Erreur de création du buffer matériel."),
        QStringLiteral("Fichier non trouvé."),
        QStringLiteral("Format de fichier inconnu."),
        QStringLiteral("Erreur de chargement du fichier."),
        QStringLiteral("Mémoire insuffisante."),
        QStringLiteral("Le numéro de version du format de ce fichier n'est pas supporté."),
        QStringLiteral("Un paramètre incorrect a été transmis à cette fonction."),
        QStringLiteral("Tentative d'utilisation d'une commande sur un canal non EAX."),
        QStringLiteral("Echec de l'allocation d'un nouveau canal."),
        QStringLiteral("L'enregistrement n'est pas disponible sur cette machine."),
        QStringLiteral("Le codec exigé n'est pas installé."),
        QStringLiteral("Une erreur s'est produite lors de la tentative d'ouverture du lecteur de CD."),
    };
    return code >= 0 && code < texts.size() ? texts[code] : QStringLiteral("Erreur inconnue.");
}

// The initialisers are positional and follow the field order of PlayerControls; reordering those
// fields silently changes what each state allows.
PlayerControls ControlsFor(PlayerState state) {
    switch (state) {
    case PlayerState::Closed:
        return {};
    case PlayerState::Loaded:
        return {true, false, true, true, true, true, true, false, false};
    case PlayerState::Playing:
        return {true, true, true, true, true, true, true, true, true};
    case PlayerState::Paused:
        return {true, true, true, true, true, true, true, true, false};
    case PlayerState::Stopped:
        // Play, mute and the gauge stay usable so the sound can be restarted, but seeking and the
        // timer are off.
        return {true, false, false, true, true, false, true, false, false};
    }
    return {};
}

SoundPlayer::SoundPlayer(SoundOutput& output, std::function<QRect()> caller)
    : m_output(output), m_caller(std::move(caller)) {}

void SoundPlayer::report(const QString& first, int code) {
    // The frame is asked for at the moment of the message, so it is the current one.
    shell::ShowMessage(first + kCrLf + SoundErrorText(code), shell::ButtonsOk, shell::IconCritical,
                       shell::kProgramTitle, m_caller ? m_caller() : QRect());
}

void SoundPlayer::init() {
    if (m_ready) close();
    if (m_output.init()) {
        m_ready = true;
        m_volume = 128;
        m_muted = false;
        return;
    }
    report(QStringLiteral("Une erreur s'est produite !") + kCrLf +
               QStringLiteral("Les fichiers audio ne pourront pas être lus."),
           m_output.error());
}

// A failed load leaves the state Closed and m_loaded false, so playPause does nothing, while
// m_ready still lets close release the output.
void SoundPlayer::load(int fd) {
    if (fd < 0 || !m_output.available()) return;
    init();
    if (!m_output.load(fd)) {
        report(QStringLiteral("Erreur lors de l'ouverture du fichier !"), m_output.error());
        return;
    }
    m_loaded = true;
    m_state = PlayerState::Loaded;
}

void SoundPlayer::playPause() {
    if (!m_loaded) return;
    if (m_state == PlayerState::Playing || m_state == PlayerState::Paused) {
        const bool pause = m_state == PlayerState::Playing;
        m_output.setPaused(pause);
        m_state = pause ? PlayerState::Paused : PlayerState::Playing;
        return;
    }
    // Reached from Loaded or Stopped: play starts from the beginning, and a failure keeps the
    // former state.
    if (!m_output.play()) {
        report(QStringLiteral("Erreur lors de la lecture du fichier !"), m_output.error());
        return;
    }
    m_state = PlayerState::Playing;
    m_output.setVolume(m_volume);
    m_output.setMuted(m_muted);
}

void SoundPlayer::stop() {
    if (m_state == PlayerState::Closed) return;
    m_output.stop();
    // m_loaded stays set, so playPause can start the same file again without a load.
    m_state = PlayerState::Stopped;
}

void SoundPlayer::close() {
    if (!m_ready) return;
    m_output.stop();
    if (m_loaded) m_output.unload();
    m_output.close();
    m_loaded = false;
    m_ready = false;
    m_sliderDragging = m_volumeDragging = false;
    m_state = PlayerState::Closed;
}

void SoundPlayer::fast(bool forward) {
    if (!controls().fast) return;
    // A length of 12345 gives steps of 123; under 100 units the step is 0.
    const double step = std::floor(m_output.length() / 100);
    m_output.setPosition(m_output.position() + (forward ? step : -step));
}

void SoundPlayer::toggleMute() {
    if (!controls().mute) return;
    m_muted = !m_muted;
    m_output.setMuted(m_muted);
}

void SoundPlayer::volumeAt(double x, double width) {
    if (!controls().gauge || width <= 0) return;
    m_volumeDragging = true;
    // With a width of 100, x = 20 gives 51; a drag past either end is held at 0 or 255.
    m_volume = std::clamp(static_cast<int>(std::nearbyint(x / width * 255)), 0, 255);
    m_output.setVolume(m_volume);
}

std::optional<double> SoundPlayer::sliderPressed(double x, double barWidth, double cursorWidth) {
    if (!controls().slider || barWidth <= 0) return std::nullopt;
    // Set before the edge test, so a press within half a cursor of an end still begins a drag,
    // though nothing moves yet.
    m_sliderDragging = true;
    const double half = cursorWidth / 2;
    if (x <= half || x >= barWidth - half) return std::nullopt;
    // With a bar of 200, a cursor of 10 and a length of 1000, x = 50 seeks to 250 and returns 45.
    m_output.setPosition(std::floor(x * m_output.length() / barWidth));
    return x - half;
}

// Moves only the cursor; the sound is not repositioned until sliderReleased.
std::optional<double> SoundPlayer::sliderMoved(double x, double barWidth, double cursorWidth) {
    const double half = cursorWidth / 2;
    if (!m_sliderDragging || x <= half || x >= barWidth - half) return std::nullopt;
    return x - half;
}

void SoundPlayer::sliderReleased(double x, double barWidth) {
    if (!m_sliderDragging) return;
    m_sliderDragging = false;
    if (barWidth > 0) m_output.setPosition(std::floor(x * m_output.length() / barWidth));
}

SoundPlayer::Tick SoundPlayer::tick(double barWidth) {
    Tick t;
    if (!controls().timer) return t;
    const double length = m_output.length();
    if (!m_sliderDragging && length > 0) t.cursor = std::floor(m_output.position() / length * barWidth);
    const double first = m_output.position();
    const double second = m_output.position();
    // For a length of 1000 the end is reached at 999. stop() then leaves a state without timer, so
    // later ticks return an empty Tick.
    if (first == 0 || second >= length * 0.999) {
        t.cursor = 0;
        t.stopped = true;
        stop();
    }
    return t;
}

} // namespace vellumo::exercise
