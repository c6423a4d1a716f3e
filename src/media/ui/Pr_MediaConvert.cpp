#include "media/ui/Pr_MediaConvert.h"

#include "media/convertcommand.h"
#include "media/waitlist.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/quitguard.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace vellumo::media {

namespace {

QPointer<Pr_MediaConvert> g_current;

QString heartbeatPath() {
    return shell::GetTempFolder() + QStringLiteral("/~convert.tmp");
}

} // namespace

Pr_MediaConvert::Pr_MediaConvert(std::shared_ptr<ProcessRunner> runner, QWidget* parent)
    : ConverterPanel(MainWaitList(), std::move(runner), shell::kProgramTitle, parent),
      m_presence(ConverterWindowLockPath()) {
    m_presence.acquire();
    shell::appState().ConverterBusy = true;
    g_current = this;
    setAttribute(Qt::WA_DeleteOnClose);
    // The heartbeat file is kept for what still looks at it; presence is
    // the lock, which a crash cannot leave behind. The file is recorded
    // before it is made, so that a start after a crash removes it.
    const QString heartbeat = heartbeatPath();
    if (const shell::HeldFolder temp = shell::HeldFolder::Open(shell::GetParentFolder(heartbeat));
        temp.valid())
        m_heartbeatRecord = platform::RecordTemporary(temp.fd(), shell::GetFileName(heartbeat));
    writeHeartbeat();
    if (QFile made(heartbeat); made.open(QIODevice::ReadOnly))
        platform::TemporaryMade(m_heartbeatRecord, made.handle());
    m_heartbeat.setInterval(5000);
    connect(&m_heartbeat, &QTimer::timeout, this, &Pr_MediaConvert::writeHeartbeat);
    m_heartbeat.start();
    shell::SetQuitGuard(
        {[this](const QRect& caller) { return mayQuit(caller); }, [this] { leaveForQuit(); }});
    // Ended some other way (the session ends): nothing is asked, but nothing
    // unfinished is lost either.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        keepUnfinished();
        release();
    });
    m_front.setInterval(200);
    connect(&m_front, &QTimer::timeout, this, [this] {
        if (++m_frontTicks >= 4) m_front.stop();
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    });
}

Pr_MediaConvert::~Pr_MediaConvert() {
    release();
}

Pr_MediaConvert* Pr_MediaConvert::current() {
    return g_current;
}

void Pr_MediaConvert::Form_Load(const QString& request, const QRect& moduleFrame) {
    if (!moduleFrame.isEmpty()) {
        move(ConverterWindowPlacement(moduleFrame, frameGeometry().size(),
                                      shell::AvailableScreenArea(moduleFrame)));
    }
    engine().setConversionRequest(request);
    engine().SetUpCurrentItem();
    m_frontTicks = 0;
    m_front.start();
}

QStringList Pr_MediaConvert::listingRows() {
    return MainWaitList().rows();
}

void Pr_MediaConvert::writeHeartbeat() const {
    QFile f(heartbeatPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write("...en cours\r\n");
}

bool Pr_MediaConvert::mayQuit(const QRect& caller) {
    if (!engine().isConverting()) return true;
    const int answer = shell::ShowMessage(
        QStringLiteral(
            "Un fichier est en cours de conversion.\r\n\r\nSi vous quittez maintenant, la conversion "
            "est interrompue et le fichier reste dans la file d'attente.\r\n\r\n"
            "Souhaitez-vous quitter quand même\u00A0?"),
        shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle, caller);
    return answer == shell::AnswerYes;
}

void Pr_MediaConvert::leaveForQuit() {
    if (!engine().isConverting()) return;
    keepUnfinished();
    // Stops ffmpeg and removes the partial outputs.
    close();
}

// The request being converted stays in the wait list, or goes back to it,
// to be converted later.
void Pr_MediaConvert::keepUnfinished() {
    if (!engine().isConverting()) return;
    engine().keepQueued();
    const QString request = engine().conversionRequest();
    LoadWaitList();
    if (request.isEmpty() || MainWaitList().rows().contains(request)) return;
    QString why;
    if (!AddToWaitList(request, &why))
        shell::ShowMessage(why, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle);
}

void Pr_MediaConvert::release() {
    if (m_released) return;
    m_released = true;
    shell::SetQuitGuard({});
    m_heartbeat.stop();
    m_front.stop();
    engine().stop();
    QFile::remove(heartbeatPath());
    platform::TemporaryGone(std::exchange(m_heartbeatRecord, 0));
    shell::appState().ConverterBusy = false;
    m_presence.release();
}

void Pr_MediaConvert::closeEvent(QCloseEvent* event) {
    release();
    ConverterPanel::closeEvent(event);
}

Pr_MediaConvert* ShowConverterWindow(QWidget* moduleWindow, int module) {
    QString& request = shell::appState().ConversionRequest;
    if (!IsConvertibleRequest(request)) {
        request.clear();
        return nullptr;
    }
    if (g_current) return nullptr;
    shell::appState().ActiveModule = module;
    auto* window = new Pr_MediaConvert();
    // Mutaflux may have started since the command looked: with the window's
    // lock now held, one of the two programs is sure to see the other.
    if (IsConverterRunning()) {
        delete window;
        ShowConverterRunningRefusal(moduleWindow ? moduleWindow->frameGeometry() : QRect());
        return nullptr;
    }
    window->Form_Load(request, moduleWindow ? moduleWindow->frameGeometry() : QRect());
    // Opened from a modal dialog (the placement editor, the media object
    // dialog), the window runs beside it: standing under that dialog keeps
    // it out of the dialog's block on every other window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        window->winId();
        window->windowHandle()->setTransientParent(modal->windowHandle());
    }
    window->show();
    return window;
}

Pr_MediaConvert* ConvertWaitingMedia(QWidget* moduleWindow, int module) {
    const QRect caller = moduleWindow ? moduleWindow->frameGeometry() : QRect();
    if (!ConvertWaitingMediaDecision(module, caller)) return nullptr;
    return ShowConverterWindow(moduleWindow, module);
}

} // namespace vellumo::media
