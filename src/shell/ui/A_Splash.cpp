#include "shell/ui/A_Splash.h"

#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/pictures.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace vellumo::shell {

namespace {

constexpr QSize kSplashSize(399, 383);
// The seal of the splash picture holds the logo.
constexpr QRect kLogoRect(24, 36, 104, 104);

A_Splash::EncoderLoader& encoderLoader() {
    static A_Splash::EncoderLoader loader;
    return loader;
}

A_Splash::EncoderLoad loadEncoderLibrary() {
    if (encoderLoader()) return encoderLoader()();
    const EncoderLibraryStatus& status = InitializeEncoderLibrary();
    return {status.loaded, QFileInfo(status.fileName).fileName()};
}

ClickLabel* makeLabel(QWidget* parent, const QString& text, const QPoint& at, const QFont& font,
                      const QColor& colour) {
    return PlaceLabel(new ClickLabel(text, parent), at, font, colour);
}

} // namespace

void A_Splash::setEncoderLoader(EncoderLoader loader) {
    encoderLoader() = std::move(loader);
}

A_Splash::A_Splash(QWidget* parent)
    // Not above every window: a question asked while the start-up project
    // opens must come in front of the splash (see keepInFront).
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSplashSize);
    setFocusPolicy(Qt::StrongFocus);

    const QRect frame(CentredOnScreen(size()), size());
    // The library comes first, so its message is answered before the splash
    // shows.
    initializeEncoders(frame);

    m_picture = ShapedWindowPicture(QStringLiteral("startup/splash.svg"), kSplashSize, kLogoRect);

    // Loading
    setWindowTitle(TitleWithMajor());
    move(frame.topLeft());
    const QFont title = TitleFont(30);
    lblTitle = makeLabel(this, kProgramTitle, {154, 114}, title, QColor(171, 171, 171));
    Label1 = makeLabel(this, kProgramTitle, {152, 112}, title, QColor(0, 128, 0));
    lblVersion = makeLabel(this, VersionLine(), {152, 176}, SmallFont(), QColor(128, 64, 0));
    lblCopyright = makeLabel(this, kLegalCopyright, {152, 208}, SmallFont(), QColor(0, 0, 128));
    Label2 = makeLabel(this, QStringLiteral("Création de page Web\navec images interactives."), {152, 240},
                       SmallFont(), QColor(64, 64, 64));
    Label4 = makeLabel(this, kContactEmail, {152, 296}, SmallFont(false, true), QColor(0, 0, 255));
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setToolTip(QStringLiteral("Écrire à ") + kContactEmail);
    for (ClickLabel* label : {Label1, lblTitle, Label2, lblVersion, lblCopyright})
        connect(label, &ClickLabel::clicked, this, &QWidget::close);
    connect(Label4, &ClickLabel::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + kContactEmail)); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &A_Splash::keepInFront);
    Timer1->start();
    // The five seconds count from here, past the library's message.
    m_clock.start();
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &A_Splash::handOverTick);
    Timer2->start();
}

void A_Splash::initializeEncoders(const QRect& frame) {
    const EncoderLoad load = loadEncoderLibrary();
    if (load.loaded) return;
    ShowMessage(EncoderLibraryFailureText(load.fileName), ButtonsOk, IconCritical,
                EncoderLibraryFailureTitle(), frame);
}

void A_Splash::showDrawn() {
    show();
    const QDeadlineTimer deadline(1000);
    // Wakes the wait below at the deadline when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(1000);
    const QWindow* window = windowHandle();
    while (window && !window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
}

void A_Splash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QRegion region = RegionFromPicture(m_picture);
    if (!region.isEmpty()) setMask(region);
    raise();
    activateWindow();
}

void A_Splash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void A_Splash::keepInFront() {
    // Boxes and dialogs opened while the start-up project opens stay in
    // front of the splash, where they can be answered.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    raise();
}

void A_Splash::handOverTick() {
    const qint64 elapsed = m_clock.elapsed();
    const bool late = elapsed - m_lastTick > 1500;
    m_lastTick = elapsed;
    switch (m_handOver.tick(appState(), elapsed)) {
    case HandOver::Wait:
        // After a tick that came late, as the thread was held, the next
        // ones come on the whole seconds of the splash again.
        if (late)
            Timer2->start(1000 - static_cast<int>(elapsed % 1000));
        else if (Timer2->interval() != 1000)
            Timer2->setInterval(1000);
        return;
    case HandOver::ShowPresentation:
        ShowModuleWindow(PresentationModule);
        break;
    case HandOver::ShowExercise:
        ShowModuleWindow(ExerciseModule);
        break;
    case HandOver::ShowLauncher:
        ShowLauncher();
        break;
    }
    Timer2->stop();
    // A box still waiting for its answer stays in front of the window that
    // came after the splash: that window waits for it.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
    close();
}

void A_Splash::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void A_Splash::closeEvent(QCloseEvent* event) {
    const bool allowed = SplashMayClose(appState());
    // Granted or refused, a close request leaves both module windows
    // loaded: a pending start-up project then opens in the presentation
    // module.
    EnableModuleWindow(PresentationModule, true);
    EnableModuleWindow(ExerciseModule, true);
    if (allowed) {
        Timer1->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace vellumo::shell
