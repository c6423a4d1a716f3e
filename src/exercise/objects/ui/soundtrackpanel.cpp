/*
 * Lays out the sound preview's buttons, position bar and volume gauge and connects them to a
 * SoundPlayer working on the output handed in. The panel keeps no play state of its own: a
 * button's action goes to m_player, then updateControls() reads the state back into the widgets
 * and starts or stops the timer. While the timer runs, onTick() moves the cursor along the bar.
 * The file in m_sound has to stay open for as long as the player has it loaded, which fixes the
 * order of steps in loading and closing.
 */
#include "exercise/objects/ui/soundtrackpanel.h"

#include "shell/ui/Util_Stock.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace vellumo::exercise {

namespace {

// At 96 dpi a pixel is 15 twips: 4300 / 15 = 286.7, rounded to 287, and 165 / 15 = 11.
constexpr int kBarWidth = 287;   // 4300 twips
constexpr int kCursorWidth = 11; // 165 twips
constexpr int kGaugeWidth = 77;  // 1155 twips

QWidget* Strip(QWidget* parent, int width, int height, const QColor& colour) {
    auto* w = new QWidget(parent);
    w->setFixedSize(width, height);
    // A child widget does not paint its own background by default; without this the palette colour
    // would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    return w;
}

QToolButton* PlayerButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setFixedSize(28, 24);
    return b;
}

} // namespace

// m_player is built on *m_output, so m_output must stay declared before it: it is then set first
// and destroyed last.
SoundtrackPanel::SoundtrackPanel(std::unique_ptr<SoundOutput> output, QWidget* parent)
    : QWidget(parent), m_output(std::move(output)),
      m_player(*m_output, [this] { return window()->frameGeometry(); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sound = new QWidget(this);
    sound->setObjectName(QStringLiteral("PicSound"));
    sound->setFocusPolicy(Qt::StrongFocus);
    auto* controls = new QHBoxLayout(sound);
    const shell::Util_Stock& stock = shell::Util_Stock::instance();
    m_rewind = PlayerButton(QStringLiteral("◀◀"), QStringLiteral("Retour rapide"), sound);
    m_playPause = PlayerButton(QString(), QStringLiteral("Lecture / pause"), sound);
    m_playPause->setIcon(stock.ImgSound(0));
    m_stop = PlayerButton(QStringLiteral("■"), QStringLiteral("Arrêt"), sound);
    m_forward = PlayerButton(QStringLiteral("▶▶"), QStringLiteral("Avance rapide"), sound);
    m_mute = PlayerButton(QString(), QStringLiteral("Son"), sound);
    m_mute->setIcon(stock.ImgVolOnOff(0));
    for (QToolButton* b : {m_rewind, m_playPause, m_stop, m_forward})
        controls->addWidget(b);
    m_bar = Strip(sound, kBarWidth, 12, QColor(200, 200, 200));
    // A child of the bar, so it is placed in the bar's coordinates. It handles no mouse events
    // itself, so a press on it passes on to the bar and its filter.
    m_cursor = Strip(m_bar, kCursorWidth, 12, QColor(40, 40, 160));
    m_bar->installEventFilter(this);
    controls->addWidget(m_bar);
    controls->addWidget(m_mute);
    m_gauge = Strip(sound, kGaugeWidth, 12, QColor(220, 220, 220));
    m_gaugeFill = Strip(m_gauge, 0, 12, QColor(40, 160, 40));
    m_gauge->installEventFilter(this);
    controls->addWidget(m_gauge);
    controls->addStretch();
    layout->addWidget(sound);

    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &SoundtrackPanel::onTick);
    // Wraps a button's action so that the controls are refreshed after it. Focus moves last, to
    // the container, since the refresh may disable the very button that was clicked.
    auto after = [this, sound](auto action) {
        return [this, sound, action] {
            action();
            updateControls();
            sound->setFocus();
        };
    };
    connect(m_playPause, &QToolButton::clicked, this, after([this] { m_player.playPause(); }));
    connect(m_stop, &QToolButton::clicked, this, after([this] { stopSound(); }));
    connect(m_rewind, &QToolButton::clicked, this, after([this] { m_player.fast(false); }));
    connect(m_forward, &QToolButton::clicked, this, after([this] { m_player.fast(true); }));
    connect(m_mute, &QToolButton::clicked, this, after([this] { m_player.toggleMute(); }));
    updateControls();
}

SoundtrackPanel::~SoundtrackPanel() {
    // Closed while all members still exist: m_sound is declared after m_player, so it is destroyed
    // before the player.
    m_player.close();
}

void SoundtrackPanel::loadSound(shell::OpenedFile sound) {
    // An empty file changes nothing: a sound loaded earlier stays loaded.
    if (!sound) return;
    // The former file is closed only once the player has let it go.
    const shell::OpenedFile former = std::exchange(m_sound, std::move(sound));
    m_player.load(m_sound->handle());
    moveCursor(0);
    updateControls();
}

void SoundtrackPanel::stopSound() {
    m_player.stop();
    moveCursor(0);
    updateControls();
}

void SoundtrackPanel::closeSound() {
    // The player lets go first; only then may the file it reads be released.
    m_player.close();
    m_sound.reset();
    moveCursor(0);
    updateControls();
}

void SoundtrackPanel::updateControls() {
    const PlayerControls c = m_player.controls();
    const shell::Util_Stock& stock = shell::Util_Stock::instance();
    m_playPause->setEnabled(c.playPause);
    m_playPause->setIcon(stock.ImgSound(c.pausePicture ? 1 : 0));
    m_stop->setEnabled(c.stop);
    m_rewind->setEnabled(c.fast);
    m_forward->setEnabled(c.fast);
    m_mute->setEnabled(c.mute);
    m_mute->setIcon(stock.ImgVolOnOff(m_player.muted() ? 1 : 0));
    m_gauge->setEnabled(c.gauge);
    m_gaugeFill->setVisible(c.gaugeShown);
    m_gaugeFill->setFixedWidth(static_cast<int>(m_player.gaugeFill(kGaugeWidth)));
    m_bar->setEnabled(c.slider);
    // Starting a running QTimer begins its interval again, so refreshes coming faster than every
    // 500 ms would keep putting the tick off.
    if (c.timer && !m_timer->isActive()) m_timer->start();
    if (!c.timer) m_timer->stop();
}

void SoundtrackPanel::moveCursor(double left) {
    m_cursor->move(static_cast<int>(left), 0);
}

void SoundtrackPanel::onTick() {
    // An empty cursor leaves the mark where it is. Once the player reports it has stopped, the
    // refresh below can also end the timer.
    const SoundPlayer::Tick t = m_player.tick(kBarWidth);
    if (t.cursor) moveCursor(*t.cursor);
    if (t.stopped) updateControls();
}

bool SoundtrackPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only these three types get past here, which is what makes the cast to QMouseEvent below
    // valid.
    if ((watched != m_bar && watched != m_gauge) ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    // Relative to the watched strip. It can fall below 0 or beyond the width, since Qt keeps
    // sending moves to the widget that was pressed.
    const double x = static_cast<QMouseEvent*>(event)->position().x();
    if (watched == m_gauge) {
        // A press sets the volume at x; a move does so only during a drag that is already under
        // way.
        if (type == QEvent::MouseButtonRelease)
            m_player.volumeReleased();
        else if (type == QEvent::MouseButtonPress || m_player.volumeDragging())
            m_player.volumeAt(x, kGaugeWidth);
        updateControls();
        return true;
    }
    // Stays empty on a release, so the cursor remains where the drag left it until a later tick or
    // call moves it.
    std::optional<double> left;
    if (type == QEvent::MouseButtonPress)
        left = m_player.sliderPressed(x, kBarWidth, kCursorWidth);
    else if (type == QEvent::MouseMove)
        left = m_player.sliderMoved(x, kBarWidth, kCursorWidth);
    else
        m_player.sliderReleased(x, kBarWidth);
    if (left) moveCursor(*left);
    return true;
}

} // namespace vellumo::exercise
