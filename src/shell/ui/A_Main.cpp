/*
 * Shows the borderless launcher, shaped by its picture, from which the user starts a module or
 * opens its introduction. The constructor builds the widgets and registers the window as the
 * current launcher; Form_Load must follow, as it draws the caption frames, shows the splash, does
 * the housekeeping and routes the command line. Choices reach the other windows through AppState,
 * so its values are set before those windows are called. The launcher hides while another window
 * takes over, ShowLauncher brings it back, and an agreed close ends the whole program.
 */
#include "shell/ui/A_Main.h"

#include "shell/appstate.h"
#include "shell/leftovers.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/programinfo.h"
#include "shell/quitguard.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace vellumo::shell {

namespace {

constexpr QSize kLauncherSize(400, 383);
constexpr QRect kLogoRect(63, 35, 74, 74);
// Frame geometry in pixels: the corner radius and the caption's offset.
constexpr int kCornerRadius = 8;
constexpr int kCaptionLeft = 21;
// Negative, so that the caption straddles the frame's top line: for a frame at y = 144 the label
// starts at y = 137.
constexpr int kCaptionTop = -7;

// Set by the constructor and cleared by the destructor; null when no launcher exists, which
// ShowLauncher checks for.
A_Main* g_launcher = nullptr;
// Frames drawn so far in the program; each caption is the label with the
// counter's new value as its index.
int FrameLabelCount = 0;

// The launcher moves with the mouse over its texts as over its picture.
QLabel* addLabel(QWidget* parent, const QString& text, const QPoint& at, const QFont& font,
                 const QColor& colour) {
    QLabel* label = PlaceLabel(new QLabel(text, parent), at, font, colour);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Draws a rounded frame with a gap in its top side for the caption. Two passes one pixel apart
// give it an engraved look; the shadow comes second so that it wins where the two overlap.
void PaintCaptionFrame(QPainter& painter, const QRect& area, int captionWidth, const QColor& highlight,
                       const QColor& shadow) {
    // The far sides are drawn at left + width and top + height, one pixel beyond QRect's own
    // right() and bottom(): an area at x = 47 and 329 wide has its right side at 376.
    const int L = area.left(), T = area.top(), W = area.width(), H = area.height();
    const int r = kCornerRadius;
    constexpr double pi = 3.141593;
    // Plots a quarter circle in 45 steps of 2 degrees. With y growing downwards, starting from -pi
    // goes from the leftmost point up to the top one. At radius 8 the points are about 0.28 pixel
    // apart, so rounding leaves no holes.
    const auto quarter = [&](double cx, double cy, double from) {
        for (int step = 0; step <= 45; ++step) {
            const double a = from + step * pi / 90.0;
            painter.drawPoint(QPointF(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))));
        }
    };
    const auto pass = [&](int p) {
        quarter(L + r + p, T + r + p, -pi);
        quarter(L + W - r + p, T + r, -pi / 2);
        quarter(L + W - r + p, T + H - r + p, 0);
        quarter(L + r + p, T + H - r - p, pi / 2);
        painter.drawLine(L + r + p, T + p, L + 2 * r + p, T + p);
        // The gap runs from 16 to 24 + captionWidth pixels past the left edge. A caption 120 wide,
        // placed at 21, covers 21 to 141 inside a gap from 16 to 144; changing the radius or
        // kCaptionLeft alone would upset this fit.
        painter.drawLine(L + 3 * r + captionWidth + p, T + p, L + W - r + p, T + p);
        painter.drawLine(L + r + p, T + H + p, L + W - r + p, T + H + p);
        painter.drawLine(L + p, T + r + p, L + p, T + H - r + p);
        painter.drawLine(L + W + p, T + r + p, L + W + p, T + H - r + p);
    };
    painter.save();
    // Keeps single points and lines at full colour, one pixel wide, instead of blurring them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(highlight);
    pass(1);
    painter.setPen(shadow);
    pass(0);
    painter.restore();
}

A_Main::A_Main(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    g_launcher = this;
    // Form_Load tests this flag: without it, it stops once the frames are drawn and neither shows
    // the splash nor routes the command line.
    appState().StartupInProgress = true;
    appState().StartupModule = StartupUndecided;

    setFixedSize(kLauncherSize);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not end
    // the buttons' hover.
    setMouseTracking(true);
    m_picture = ShapedWindowPicture(QStringLiteral("startup/launcher.svg"), kLauncherSize, kLogoRect);

    const QFont title = TitleFont(20.25);
    // The title's shadow lies under it on purpose.
    addLabel(this, kProgramTitle, {194, 50}, title, QColor(171, 171, 171))->setProperty("overlay", true);
    addLabel(this, kProgramTitle, {192, 48}, title, QColor(0, 128, 0));
    addLabel(this, VersionLine(), {192, 88}, SmallFont(), QColor(128, 64, 0));

    Image3 = new ClickLabel(QString(), this);
    Image3->setGeometry(370, 35, 13, 13);
    Image3->setPixmap(QPixmap::fromImage(RenderPicture(QStringLiteral("startup/close.svg"), {13, 13})));
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setToolTip(QStringLiteral("Quitter"));
    connect(Image3, &ClickLabel::clicked, this, &A_Main::Image3_Click);

    // These rectangles serve twice: Form_Load draws the frames on them and mouseMoveEvent tests
    // the mouse against them. The buttons placed below must stay inside their module's frame.
    frModule1 = QRect(47, 144, 329, 100);
    frModule2 = QRect(47, 256, 329, 100);
    const QString descriptions[] = {
        QStringLiteral("Création de présentation interactive avec info-bulles, textes explicatifs, "
                       "enregistrements audio et vidéos."),
        QStringLiteral("Création d'exercice de repérage. Positionnement d'objets par glisser-déplacer sur "
                       "une image de fond.")};
    // The step of 112 is the distance between the two frames (256 - 144), which puts the
    // descriptions at y = 158 and 270.
    for (int module : {0, 1}) {
        QLabel* label =
            addLabel(this, descriptions[module], {57, 158 + 112 * module}, SmallFont(), QColor(0, 0, 0));
        label->setWordWrap(true);
        label->setFixedSize(308, 34);
    }

    const auto button = [this](const QString& caption, const QRect& place) {
        auto* b = new PictureButton(caption, this);
        b->setGeometry(place);
        return b;
    };
    Image1 = button(QStringLiteral("Lancer le module Présentation"), {56, 208, 169, 25});
    Image2 = button(QStringLiteral("Introduction"), {280, 208, 81, 25});
    Image4 = button(QStringLiteral("Lancer le module Exercice"), {56, 320, 169, 25});
    Image5 = button(QStringLiteral("Introduction"), {288, 320, 81, 25});
    connect(Image1, &PictureButton::clicked, this, [this] { startModule(PresentationModule); });
    connect(Image2, &PictureButton::clicked, this, [this] { showIntroduction(PresentationModule); });
    connect(Image4, &PictureButton::clicked, this, [this] { startModule(ExerciseModule); });
    connect(Image5, &PictureButton::clicked, this, [this] { showIntroduction(ExerciseModule); });
}

A_Main::~A_Main() {
    // Only the registered launcher clears the pointer, so destroying an older one does not lose a
    // newer one.
    if (g_launcher == this) g_launcher = nullptr;
}

A_Main* A_Main::instance() {
    return g_launcher;
}

QLabel* A_Main::closePicture() const {
    return Image3;
}

void A_Main::Form_Load(const QString& commandLine) {
    AppState& state = appState();
    move(CentredOnScreen(size()));
    setWindowTitle(TitleWithMajor() + QStringLiteral(" - Générateur de page Web interactive"));

    state.DebugMode = DebugSwitchOn(ReadIni(QStringLiteral("Debug"), QStringLiteral("ModeDebug")));

    DrawCaptionFrame(frModule1, QStringLiteral("Présentation Info-bulles"));
    DrawCaptionFrame(frModule2, QStringLiteral("Exercice Glisser-déplacer"));

    if (!state.StartupInProgress) return;
    auto* splash = new A_Splash();
    // Drawn first: before what a killed run left is looked at, and before
    // the start-up project opens, which holds the thread.
    splash->showDrawn();
    StartupHousekeeping();
    // What killed processes left goes meanwhile, on a thread of its own.
    RemoveLeftoverTemporariesAside();
    // The launcher stays hidden during the start; StartupLauncher is the outcome unless the
    // command line names a project of a module.
    hide();
    state.StartupModule = StartupLauncher;
    const StartupRoute route = RouteCommandLine(commandLine);
    if (!route.projectPath.isEmpty()) {
        // The path is kept even when no module was recognised for it; only a recognised one marks
        // a project as loading and opens a window. These values are set before ModuleWindow so
        // that they are in place while it runs.
        state.StartupProjectPath = route.projectPath;
        if (route.module != StartupLauncher) {
            state.StartupProjectLoading = 1;
            state.StartupModule = route.module;
            ModuleWindow(route.module);
        }
    }
    // One second later the chosen module window is surely loaded, even when
    // its loading above failed half-way.
    QTimer::singleShot(1000, this, [] {
        // Read when the timer fires, not when it is set, so the choice in force by then counts.
        // The launcher is the timer's context: if it is destroyed first, nothing runs.
        const int module = appState().StartupModule;
        if (module == StartupPresentation || module == StartupExercise) ModuleWindow(module);
    });
}

void A_Main::DrawCaptionFrame(const QRect& area, const QString& caption) {
    // Counted up before use, so the first caption is frLabel1. The count is shared by the whole
    // program and does not restart with a new launcher.
    ++FrameLabelCount;
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("frLabel%1").arg(FrameLabelCount));
    label->setFont(SmallFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(area.left() + kCaptionLeft, area.top() + kCaptionTop);
    // The label's width sets the gap in the frame, so it has to fit the text before the next
    // painting.
    label->adjustSize();
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    label->show();
    label->raise();
    frLabel.append(label);
    // The label itself is kept rather than its width, so that paintEvent measures it each time.
    m_frames.append({area, label});
    update();
}

void A_Main::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    for (const CaptionFrame& frame : std::as_const(m_frames))
        PaintCaptionFrame(painter, frame.area, frame.caption->width(), QColor(255, 255, 255),
                          QColor(160, 140, 105));
}

void A_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The mask comes from the same picture paintEvent draws, so shape and image agree. An empty
    // region sets no mask, and the window keeps its full rectangle.
    const QRegion region = RegionFromPicture(m_picture);
    if (!region.isEmpty()) setMask(region);
}

void A_Main::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The window manager moves the borderless window as by a title bar;
    // without one, the launcher follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    m_manualDrag = true;
    // Remembers where the window was grabbed. With the window at (100, 100) and a press at (150,
    // 120) the offset is (50, 20); moving to (170, 130) then puts the window at (120, 110).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void A_Main::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only a move over the frame itself, outside its buttons, ends their hover.
    if (!qobject_cast<const PictureButton*>(childAt(at))) {
        // Each frame resets only its own two buttons; a move outside both frames changes no hover
        // here.
        if (frModule1.contains(at)) {
            Image1->setHovered(false);
            Image2->setHovered(false);
        } else if (frModule2.contains(at)) {
            Image4->setHovered(false);
            Image5->setHovered(false);
        }
    }
    // The button's state is checked as well, so a release that never reached the window does not
    // leave it stuck to the mouse.
    if (m_manualDrag && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void A_Main::mouseReleaseEvent(QMouseEvent*) {
    m_manualDrag = false;
}

// When the module window cannot be had, the launcher simply stays. Otherwise the new window is
// shown before the others are hidden, so the user is not left without a window in between.
void A_Main::startModule(int module) {
    if (!ModuleWindow(module)) return;
    ShowModuleWindow(module);
    HideModuleWindow(module == PresentationModule ? ExerciseModule : PresentationModule);
    hide();
}

void A_Main::showIntroduction(int module) {
    AppState& state = appState();
    // Both values must be set before the box is made, as its constructor copies them. The non-zero
    // InfosFromLauncher makes the box call ShowLauncher when it closes, which undoes the hide
    // below.
    state.ActiveModule = module;
    state.InfosFromLauncher = -1;
    ShowIntroductionBox(frameGeometry());
    hide();
}

void A_Main::Image3_Click() {
    RemoveBubbleHook();
    appState().SkipParametersCancelQuestion = true;
    // Goes through closeEvent like a close requested by the system, so both meet the same question
    // and the same ending.
    close();
}

void A_Main::closeEvent(QCloseEvent* event) {
    // The program ends here, at once: the other windows are neither asked
    // nor closed, and nothing is saved; only a conversion running is asked
    // about.
    if (!ConfirmQuit(frameGeometry())) {
        event->ignore();
        return;
    }
    // Reached only once quitting is agreed: a refusal has returned above with the temporary files
    // untouched, so the session can go on using them.
    appState().SkipParametersCancelQuestion = true;
    CleanTempFiles(PresentationImgFolder());
    event->accept();
    EndProgram();
}

// Shows the existing launcher in front and gives it the focus; it does not create one, and does
// nothing when there is none.
void ShowLauncher() {
    if (A_Main* launcher = A_Main::instance()) {
        launcher->show();
        launcher->raise();
        launcher->activateWindow();
    }
}

} // namespace vellumo::shell
