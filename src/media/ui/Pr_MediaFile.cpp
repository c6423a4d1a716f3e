#include "media/ui/Pr_MediaFile.h"

#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/heldchoice.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/pathlabel.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vellumo::media {

namespace {

// Heights of the two strips, the player area and the window width, in
// pixels (the 15-twips-per-pixel design sizes).
constexpr int kTitleHeight = 20;
constexpr int kStatusHeight = 16;
constexpr int kWidth = 320;
constexpr int kEmptyPlayerHeight = 260;
constexpr int kFilePlayerHeight = 240;
constexpr int kMinPlayerHeight = 24;
constexpr int kMinWidthBeyondFichier = 173;
constexpr int kPanelDelay = 2000;

QToolButton* StripButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(16, 16);
    button->setToolTip(tip);
    return button;
}

QTimer* OneTick(QObject* parent, int ms) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    return timer;
}

} // namespace

Pr_MediaFile::Pr_MediaFile(AttachRequest target, std::unique_ptr<MediaPlayerView> player, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_target(std::move(target)),
      m_player(std::move(player)) {
    setAcceptDrops(true);
    setWindowTitle(shell::kProgramTitle + QStringLiteral(" - Player"));
    setStyleSheet(QStringLiteral("Pr_MediaFile { background: black; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title strip: icon, "Fichier", title, full-screen, restore, close.
    m_titleStrip = new QWidget(this);
    m_titleStrip->setObjectName(QStringLiteral("titleStrip"));
    m_titleStrip->setFixedHeight(kTitleHeight);
    m_titleStrip->setMouseTracking(true);
    m_titleStrip->setStyleSheet(QStringLiteral(
        "#titleStrip, #statusStrip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b4b4b4, "
        "stop:1 #000000); } QLabel { color: white; }"));
    auto* title = new QHBoxLayout(m_titleStrip);
    title->setContentsMargins(4, 0, 2, 0);
    title->setSpacing(4);
    QToolButton* icon = StripButton(m_titleStrip, QStyle::SP_MediaPlay, QString());
    auto* fichier = new QToolButton(m_titleStrip);
    fichier->setText(QStringLiteral("Fichier"));
    fichier->setAutoRaise(true);
    fichier->setFocusPolicy(Qt::NoFocus);
    fichier->setFixedHeight(kTitleHeight - 3);
    fichier->setStyleSheet(QStringLiteral("QToolButton { color: white; background: qlineargradient(x1:0, "
                                          "y1:0, x2:0, y2:1, stop:0 #e6e6e6, stop:1 #323232); }"));
    auto* caption = new QLabel(windowTitle(), m_titleStrip);
    caption->setAlignment(Qt::AlignCenter);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setMouseTracking(true);
    caption->installEventFilter(this);
    m_fullScreen = StripButton(m_titleStrip, QStyle::SP_TitleBarMaxButton, QStringLiteral("Plein écran"));
    m_restore = StripButton(m_titleStrip, QStyle::SP_TitleBarNormalButton, QStringLiteral("Restaurer"));
    QToolButton* close = StripButton(m_titleStrip, QStyle::SP_TitleBarCloseButton, QStringLiteral("Fermer"));
    m_fullScreen->hide();
    m_restore->hide();
    title->addWidget(icon);
    title->addWidget(fichier);
    title->addWidget(caption, 1);
    title->addWidget(m_restore);
    title->addWidget(m_fullScreen);
    title->addWidget(close);
    m_titleStrip->installEventFilter(this);
    layout->addWidget(m_titleStrip);

    m_player->widget()->setParent(this);
    m_player->widget()->setMinimumSize(0, 0);
    layout->addWidget(m_player->widget(), 1);

    // Status strip: validate, the file's path, the grip.
    m_statusStrip = new QWidget(this);
    m_statusStrip->setObjectName(QStringLiteral("statusStrip"));
    m_statusStrip->setFixedHeight(kStatusHeight);
    m_statusStrip->setMouseTracking(true);
    m_statusStrip->setStyleSheet(m_titleStrip->styleSheet());
    auto* status = new QHBoxLayout(m_statusStrip);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(4);
    QToolButton* validation = StripButton(m_statusStrip, QStyle::SP_DialogApplyButton,
                                          QStringLiteral("Valider le fichier sélectionné"));
    // A long path is shortened in its middle, it never widens the window.
    m_file = new shell::PathLabel(m_statusStrip);
    m_file->setMouseTracking(true);
    m_grip = new QSizeGrip(m_statusStrip);
    m_grip->setMouseTracking(true);
    m_grip->hide();
    status->addWidget(validation);
    status->addWidget(m_file, 1);
    status->addWidget(m_grip, 0, Qt::AlignRight | Qt::AlignBottom);
    for (QWidget* w : {m_statusStrip, static_cast<QWidget*>(m_file), m_grip})
        w->installEventFilter(this);
    layout->addWidget(m_statusStrip);

    // The file menu panel and the about panel lie over the player.
    m_menuPanel = new QFrame(this);
    m_menuPanel->setFrameShape(QFrame::Box);
    m_menuPanel->setAutoFillBackground(true);
    m_menuPanel->setFocusPolicy(Qt::StrongFocus);
    m_menuPanel->installEventFilter(this);
    const QString captions[] = {QStringLiteral("Parcourir"), QStringLiteral("Supprimer"),
                                QStringLiteral("Annuler"), QStringLiteral("Valider")};
    // Two columns of two entries, each at least its design size (62 by 14)
    // and as large as the widest caption needs, so none is cut.
    QSize cell(62, 14);
    for (int i = 0; i < 4; ++i) {
        auto* entry = new QToolButton(m_menuPanel);
        entry->setText(captions[i]);
        entry->setAutoRaise(true);
        entry->setFocusPolicy(Qt::NoFocus);
        entry->installEventFilter(this);
        connect(entry, &QToolButton::clicked, this, [this, i] { runEntry(i); });
        m_entries[i] = entry;
        cell = cell.expandedTo(entry->sizeHint());
    }
    const QPoint second(3 + cell.width() + 2, 1 + cell.height() + 2);
    for (int i = 0; i < 4; ++i)
        m_entries[i]->setGeometry(QRect(QPoint(i < 2 ? 3 : second.x(), i % 2 == 0 ? 1 : second.y()), cell));
    m_menuPanel->setGeometry(24, 24, std::max(136, second.x() + cell.width() + 7),
                             std::max(37, second.y() + cell.height() + 6));
    m_menuPanel->hide();
    m_aboutPanel = new QFrame(this);
    m_aboutPanel->setFrameShape(QFrame::Box);
    m_aboutPanel->setAutoFillBackground(true);
    auto* about =
        new QLabel(QStringLiteral("Player FLV\npour Vellumo\n\nL'équipe Vellumo\n2026"), m_aboutPanel);
    about->setAlignment(Qt::AlignCenter);
    about->setMargin(3);
    // At least its design size, and as large as its text needs.
    const int border = m_aboutPanel->frameWidth();
    m_aboutPanel->setGeometry(
        QRect(QPoint(0, kTitleHeight),
              about->sizeHint().grownBy(QMargins(border, border, border, border)).expandedTo(QSize(88, 73))));
    about->setGeometry(m_aboutPanel->contentsRect());
    m_aboutPanel->hide();
    // The player draws video in a native window of its own, which covers
    // any plain widget laid over it: the panels get native windows too, and
    // come above it whenever they show.
    for (QWidget* panel : {static_cast<QWidget*>(m_menuPanel), static_cast<QWidget*>(m_aboutPanel)}) {
        panel->setAttribute(Qt::WA_NativeWindow);
        panel->setProperty("overlay", true); // laid over the player on purpose
    }

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(50);
    m_aboutTimer = OneTick(this, kPanelDelay);
    m_menuTimer = OneTick(this, kPanelDelay);
    connect(m_layoutTimer, &QTimer::timeout, this, &Pr_MediaFile::layoutTick);
    connect(m_aboutTimer, &QTimer::timeout, m_aboutPanel, &QWidget::hide);
    connect(m_menuTimer, &QTimer::timeout, m_menuPanel, &QWidget::hide);
    connect(icon, &QToolButton::clicked, this, &Pr_MediaFile::showAbout);
    connect(fichier, &QToolButton::clicked, this, &Pr_MediaFile::showFileMenu);
    connect(m_fullScreen, &QToolButton::clicked, this, &Pr_MediaFile::goFullScreen);
    connect(m_restore, &QToolButton::clicked, this, &Pr_MediaFile::restore);
    connect(close, &QToolButton::clicked, this, &Pr_MediaFile::closeButton);
    connect(validation, &QToolButton::clicked, this, &Pr_MediaFile::validate);

    setMinimumSize(minimumPlayerWindow());
    resize(kWidth, kEmptyPlayerHeight + kTitleHeight + kStatusHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    const AttachModeRules rules = RulesForMode(m_target.mode);
    m_entries[1]->setEnabled(rules.deleteEntry);
    showFormatCheck = [this](const QString& name, const QStringList& copied) {
        // What lies in media now, as the gate holds it: told as there, never
        // asked for again.
        const shell::HeldFolder media =
            m_target.gate
                ? m_target.gate->heldWorkSubfolder(m_target.workFolder, QStringLiteral("media"), false)
                : shell::HeldFolder();
        Pr_MediaInfo info(name, m_target.workFolder, copied, this,
                          m_target.gate ? m_target.gate->heldWorkFolder(m_target.workFolder).path()
                                        : QString(),
                          m_result.leftOut, FormatsInMedia(media, name));
        info.exec();
    };
    const QString earlier = shell::BareFileName(m_target.earlier);
    if (rules.loadsEarlier && !earlier.isEmpty()) {
        const QString path = QDir(m_target.workFolder).filePath(QStringLiteral("media/") + earlier);
        // The picker previews what it can play; another file is not shown.
        const QString x = shell::GetFileExtension(path);
        if (x == u"mp3" || x == u"mp4" || x == u"flv") loadEarlier(path);
    }
    m_layoutTimer->start();
}

Pr_MediaFile::~Pr_MediaFile() {
    m_player->stop();
}

bool Pr_MediaFile::loadFile(const QString& path) {
    // Held as it is handed over; a link of the received project's folder is
    // asked about before the file is read or played: "Non" leaves the
    // picker as it was. "Valider" copies what is held.
    shell::HeldChoice choice = shell::HeldChoice::Take(path, m_target.gate);
    if (!AcceptMediaChoice(choice, frameGeometry())) return false;
    m_chosen = path;
    m_choice = std::move(choice);
    m_file->setPath(path);
    // The player reads the file held, as its check does: never the name.
    m_player->load(m_choice.fd());
    m_player->play();
    if (!isFullScreen()) {
        m_fullScreen->show();
        m_grip->show();
        resize(kWidth, kFilePlayerHeight + kTitleHeight + kStatusHeight);
    }
    return true;
}

void Pr_MediaFile::loadEarlier(const QString& path) {
    // The file the project names is played only as its gate opened it: a
    // working folder that is not the project's own, or a link, plays nothing.
    if (!m_target.gate) return;
    shell::OpenedFile file = m_target.gate->open(path);
    if (!file || !shell::MediaContentMatches(*file, shell::GetFileExtension(path))) return;
    m_chosen = path;
    m_choice = {};
    m_file->setPath(path);
    m_player->load(file->handle());
    m_player->play();
    if (!isFullScreen()) {
        m_fullScreen->show();
        m_grip->show();
        resize(kWidth, kFilePlayerHeight + kTitleHeight + kStatusHeight);
    }
}

bool Pr_MediaFile::isMp3() const {
    return shell::GetFileExtension(m_file->text()) == u"mp3";
}

QSize Pr_MediaFile::minimumPlayerWindow() const {
    return {m_titleStrip->layout()->itemAt(1)->widget()->sizeHint().width() + kMinWidthBeyondFichier,
            kTitleHeight + kMinPlayerHeight + kStatusHeight};
}

void Pr_MediaFile::layoutTick() {
    if (isFullScreen()) return;
    const QSize least = minimumPlayerWindow();
    // Held as the window's minimum too, so no drag goes below it.
    if (minimumSize() != least) setMinimumSize(least);
    QSize size = this->size();
    // An mp3 shows no picture: the window keeps its least height, unless
    // the player tells why it does not play it.
    if (isMp3() && m_player->errorText().isEmpty()) {
        size.setHeight(least.height());
        m_fullScreen->hide();
    }
    size = size.expandedTo(least);
    if (size != this->size()) resize(size);
}

void Pr_MediaFile::showFileMenu() {
    m_menuPanel->show();
    m_menuPanel->raise();
    m_menuPanel->setFocus();
}

void Pr_MediaFile::showAbout() {
    m_menuPanel->hide();
    m_aboutPanel->show();
    m_aboutPanel->raise();
    m_aboutTimer->start();
}

void Pr_MediaFile::goFullScreen() {
    m_savedRect = geometry();
    showFullScreen();
    m_grip->hide();
    m_restore->show();
    m_fullScreen->hide();
}

void Pr_MediaFile::restore() {
    showNormal();
    if (m_savedRect.isValid()) setGeometry(m_savedRect);
    m_grip->show();
    m_restore->hide();
    m_fullScreen->show();
}

void Pr_MediaFile::runEntry(int index) {
    m_menuTimer->start();
    switch (index) {
    case 0:
        browse();
        break;
    case 1:
        removeMedia();
        break;
    case 2:
        cancel();
        break;
    default:
        validate();
    }
}

void Pr_MediaFile::closeButton() {
    m_player->stop();
    reject();
}

bool Pr_MediaFile::eventFilter(QObject* watched, QEvent* event) {
    const bool onTitle =
        watched == m_titleStrip || (watched->parent() == m_titleStrip && qobject_cast<QLabel*>(watched));
    const bool onStatus = watched == m_statusStrip || watched == m_file || watched == m_grip;
    switch (event->type()) {
    case QEvent::MouseMove:
        // Moving about the strips while the menu is open closes it soon.
        if ((onTitle || onStatus) && m_menuPanel->isVisible()) m_menuTimer->start();
        break;
    case QEvent::MouseButtonPress:
        if (onTitle && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        break;
    case QEvent::MouseButtonDblClick:
        if (onTitle) {
            if (m_restore->isVisible())
                restore();
            else if (m_fullScreen->isVisible())
                goFullScreen();
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_menuPanel) m_menuTimer->start();
        break;
    case QEvent::Enter:
        for (QAbstractButton* entry : m_entries) {
            if (entry != watched) continue;
            for (QAbstractButton* other : m_entries) {
                QFont font = other->font();
                font.setBold(other == entry);
                other->setFont(font);
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Pr_MediaFile::browse() {
    QString start = shell::ReadIni(QStringLiteral("Module2"), QStringLiteral("MediaPath"));
    if (start.isEmpty()) start = shell::DocumentsFolder();
    QString ext = shell::ReadIni(QStringLiteral("Module2"), QStringLiteral("MediaFilter"));
    if (ext.isEmpty()) ext = QStringLiteral("mp3");
    const QString path = shell::ShowOpenDialogOver(
        this, start, ext,
        QStringLiteral(
            "Fichiers mp3 (*.mp3)|*.mp3|Flash video file (*.flv)|*.flv|Fichiers mp4 (*.mp4)|*.mp4"),
        QStringLiteral("Sélectionnez un fichier audio ou vidéo..."), QString());
    if (path == QLatin1String("0") || path.isEmpty()) return;
    // A name typed into the dialog may have any extension: the author is
    // told which kinds the player takes.
    if (const QString error = PlayerKindError(path); !error.isEmpty()) {
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           frameGeometry());
        return;
    }
    loadFile(path);
}

void Pr_MediaFile::validate() {
    AttachRequest request = m_target;
    // The file held as it was shown, asked about then; the project's own
    // earlier file shown is nothing chosen: nothing is attached.
    request.chosen = m_choice.chosen();
    request.choice = m_choice;
    request.caller = frameGeometry();
    m_player->stop();
    m_result = AttachMedia(request, AskBeforeReplacing(frameGeometry()));
    if (m_result.declined) return; // the author chooses another file
    // Said copied only when written now: what was in place already is not.
    if (m_result.attached && showFormatCheck) showFormatCheck(m_result.name, m_result.written);
    accept();
}

void Pr_MediaFile::removeMedia() {
    if (!RulesForMode(m_target.mode).deleteEntry) return;
    const QString earlier = shell::BareFileName(m_target.earlier);
    m_player->stop();
    if (!earlier.isEmpty()) {
        const QString prompt = RemovalQuestion(earlier, true);
        // A file that another zone still shows is never offered for deletion,
        // nor one of a working folder that is not the project's own.
        const bool used =
            m_target.stillUsed.contains(earlier) || (m_target.gate && !m_target.gate->ownWorkFolder());
        if (!used && shell::ShowMessage(prompt, shell::ButtonsYesNo, shell::IconQuestion,
                                        shell::kProgramTitle, frameGeometry()) == shell::AnswerYes)
            removeFromMediaFolder(earlier);
    }
    m_removed = true;
    shell::appState().ConversionRequest.clear();
    accept();
}

void Pr_MediaFile::removeFromMediaFolder(const QString& name) {
    // Deleted in the media folder the gate holds, never through its name:
    // a media folder that is a link is no folder of the project's.
    QString refusal;
    const shell::HeldFolder media =
        m_target.gate
            ? m_target.gate->heldWorkSubfolder(m_target.workFolder, QStringLiteral("media"), false, &refusal)
            : shell::HeldFolder();
    if (!refusal.isEmpty())
        shell::ShowMessage(refusal, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           frameGeometry());
    media.remove(name);
}

void Pr_MediaFile::cancel() {
    m_player->stop();
    shell::appState().ConversionRequest.clear();
    reject();
}

void Pr_MediaFile::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Pr_MediaFile::dropEvent(QDropEvent* event) {
    if (dropUrls(event->mimeData()->urls())) event->acceptProposedAction();
}

bool Pr_MediaFile::dropUrls(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
    return loadFile(urls.first().toLocalFile());
}

void Pr_MediaFile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11) {
        isFullScreen() ? showNormal() : showFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellumo::media
