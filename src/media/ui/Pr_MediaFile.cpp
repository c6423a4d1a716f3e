#include "media/ui/Pr_MediaFile.h"

#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"
#include "shell/ui/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace vellumo::media {

Pr_MediaFile::Pr_MediaFile(AttachRequest target, std::unique_ptr<MediaPlayerView> player, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_target(std::move(target)),
      m_player(std::move(player)) {
    setAcceptDrops(true);
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* strip = new QHBoxLayout;
    auto* menuButton = new QToolButton(this);
    menuButton->setText(QStringLiteral("Fichier"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(menuButton);
    m_menu->addAction(QStringLiteral("Parcourir"), this, &Pr_MediaFile::browse);
    QAction* remove = m_menu->addAction(QStringLiteral("Supprimer"), this, &Pr_MediaFile::removeMedia);
    m_menu->addAction(QStringLiteral("Annuler"), this, &Pr_MediaFile::cancel);
    m_menu->addAction(QStringLiteral("Valider"), this, &Pr_MediaFile::validate);
    menuButton->setMenu(m_menu);
    strip->addWidget(menuButton);
    m_file = new QLabel(this);
    strip->addWidget(m_file, 1);
    layout->addLayout(strip);
    m_player->widget()->setParent(this);
    m_player->widget()->setMinimumSize(160, 120);
    layout->addWidget(m_player->widget(), 1);
    layout->addWidget(new QSizeGrip(this), 0, Qt::AlignRight | Qt::AlignBottom);

    const AttachModeRules rules = RulesForMode(m_target.mode);
    remove->setEnabled(rules.deleteEntry);
    showFormatCheck = [this](const QString& name, const QStringList& copied) {
        Pr_MediaInfo info(name, m_target.workFolder, copied, this);
        info.exec();
    };
    const QString earlier = shell::BareFileName(m_target.earlier);
    if (rules.loadsEarlier && !earlier.isEmpty()) {
        const QString path = QDir(m_target.workFolder).filePath(QStringLiteral("media/") + earlier);
        if (shell::FileExists(path)) {
            m_chosen = path;
            m_file->setText(path);
            m_player->load(path);
        }
    }
}

Pr_MediaFile::~Pr_MediaFile() {
    m_player->stop();
}

bool Pr_MediaFile::loadFile(const QString& path) {
    const QString error = MediaChoiceError(path);
    if (!error.isEmpty()) {
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           frameGeometry());
        return false;
    }
    m_chosen = path;
    m_file->setText(path);
    m_player->load(path);
    m_player->play();
    return true;
}

void Pr_MediaFile::browse() {
    QString start = shell::ReadIni(QStringLiteral("Module2"), QStringLiteral("MediaPath"));
    if (start.isEmpty()) start = QCoreApplication::applicationDirPath();
    QString ext = shell::ReadIni(QStringLiteral("Module2"), QStringLiteral("MediaFilter"));
    if (ext.isEmpty()) ext = QStringLiteral("mp3");
    const QString path = shell::ShowOpenDialog(
        start, ext,
        QStringLiteral(
            "Fichiers mp3 (*.mp3)|*.mp3|Flash video file (*.flv)|*.flv|Fichiers mp4 (*.mp4)|*.mp4"),
        QString(), QString());
    if (path == QLatin1String("0") || path.isEmpty()) return;
    const QString x = shell::GetFileExtension(path);
    if (x != u"mp3" && x != u"flv" && x != u"mp4") return;
    loadFile(path);
}

void Pr_MediaFile::validate() {
    AttachRequest request = m_target;
    request.chosen = m_chosen;
    request.caller = frameGeometry();
    m_player->stop();
    m_result = AttachMedia(request, [this](const QString& name) {
        return shell::ShowMessage(QStringLiteral("Le dossier media contient déjà un autre fichier nommé") +
                                      QStringLiteral("\r\n") + name + QStringLiteral("\r\n") +
                                      QStringLiteral("Souhaitez-vous le remplacer ?"),
                                  shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                                  frameGeometry()) == shell::AnswerYes;
    });
    if (m_result.attached && showFormatCheck) showFormatCheck(m_result.name, m_result.copied);
    accept();
}

void Pr_MediaFile::removeMedia() {
    if (!RulesForMode(m_target.mode).deleteEntry) return;
    const QString earlier = shell::BareFileName(m_target.earlier);
    m_player->stop();
    if (!earlier.isEmpty()) {
        const QString prompt = RemovalQuestion(earlier, true);
        const bool used = m_target.stillUsed.contains(earlier);
        // A file that another zone still shows is never offered for deletion.
        if (!used && shell::ShowMessage(prompt, shell::ButtonsYesNo, shell::IconQuestion,
                                        shell::kProgramTitle, frameGeometry()) == shell::AnswerYes)
            QFile::remove(QDir(m_target.workFolder).filePath(QStringLiteral("media/") + earlier));
    }
    m_removed = true;
    shell::appState().ConversionRequest.clear();
    accept();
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

void Pr_MediaFile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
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
