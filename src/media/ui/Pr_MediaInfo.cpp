/*
 * Tells the author, after a media file was attached, which of its formats are in place and which
 * are missing, and offers to convert it. A single format check made at construction supplies the
 * lists and decides which groups and buttons show; the left-out names alone come straight from the
 * caller. The way out is the shared ConversionRequest: it is emptied on opening and filled again
 * only when the author asks for a conversion while no converter is at work. If one is at work, the
 * request can go to the wait list instead.
 */
#include "media/ui/Pr_MediaInfo.h"

#include "media/presence.h"
#include "media/waitlist.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/ui/startupwidgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumo::media {

// The check runs in the initializer list, so m_check is complete before any widget reads it; it is
// not run again while the dialog is open. leftOut is not passed to it and is only displayed.
Pr_MediaInfo::Pr_MediaInfo(const QString& fileName, const QString& workFolder, const QStringList& copied,
                           QWidget* parent, const QString& heldWorkFolder, const QStringList& leftOut,
                           const QStringList& present)
    : QDialog(parent), m_check(CheckFormats(fileName, workFolder, copied, heldWorkFolder, present)) {
    setWindowTitle(QStringLiteral("Information sur les fichiers média"));
    // setWindowFlags replaces the whole set of flags, so Qt::Dialog has to be named again here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing with OK or from the title bar thus leaves no request behind.
    shell::appState().ConversionRequest.clear();
    auto* layout = new QVBoxLayout(this);
    // Sized to its texts, wrapped ones included, and not resizable; never
    // narrower than its design width of 6735 twips, nor than its title.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // 6735 / 15 gives 449 pixels. The floor is a strut inside the layout because SetFixedSize
    // overwrites a minimum width set on the dialog itself.
    layout->addStrut(std::max(6735 / 15, shell::TitleBarWidth(this)));
    m_copied = new QGroupBox(QStringLiteral("Fichiers copiés"), this);
    (new QVBoxLayout(m_copied))->addWidget(new QLabel(m_check.copiedFiles.join(u'\n'), m_copied));
    layout->addWidget(m_copied);
    // What was in media before and stays as it was is not said copied.
    m_present = new QGroupBox(QStringLiteral("Fichiers déjà dans le dossier \"media\""), this);
    (new QVBoxLayout(m_present))->addWidget(new QLabel(m_check.presentFiles.join(u'\n'), m_present));
    layout->addWidget(m_present);
    // With nothing copied but something present, only the second group shows. With both lists
    // empty, the first one still shows, without names.
    m_copied->setVisible(!m_check.copiedFiles.isEmpty() || m_check.presentFiles.isEmpty());
    m_present->setVisible(!m_check.presentFiles.isEmpty());
    m_comment = new QLabel(this);
    m_comment->setWordWrap(true);
    layout->addWidget(m_comment);
    // Lists every expected format, not just the missing ones, which have their own group below.
    QStringList formats;
    for (const QString& e : m_check.expected)
        formats << QStringLiteral("- ") + e;
    auto* formatList = new QLabel(formats.join(u'\n'), this);
    layout->addWidget(formatList);
    m_missing = new QGroupBox(QStringLiteral("Fichiers manquants"), this);
    auto* missingLayout = new QVBoxLayout(m_missing);
    auto* missingFiles = new QLabel(m_check.missingFiles.join(u'\n'), m_missing);
    QFont bold = missingFiles->font();
    bold.setBold(true);
    missingFiles->setFont(bold);
    missingLayout->addWidget(missingFiles);
    auto* fixed =
        new QLabel(QStringLiteral("Convertissez ce fichier dans les formats manquants et copiez les, avant "
                                  "de générer votre page Web, dans le dossier \"media\" de votre dossier "
                                  "de travail :"),
                   m_missing);
    fixed->setWordWrap(true);
    missingLayout->addWidget(fixed);
    auto* folder = new QLabel(workFolder + QStringLiteral("/media/"), m_missing);
    folder->setFont(bold);
    missingLayout->addWidget(folder);
    // The check's own text on what is not converted; the label takes no room when that text is
    // empty.
    m_noConversion = new QLabel(m_check.noConversion, m_missing);
    m_noConversion->setWordWrap(true);
    m_noConversion->setVisible(!m_check.noConversion.isEmpty());
    missingLayout->addWidget(m_noConversion);
    layout->addWidget(m_missing);
    // What lay beside the chosen file and was not read: never taken for
    // one of its formats, and said so.
    m_leftOut = new QGroupBox(QStringLiteral("Fichiers laissés de côté"), this);
    auto* leftOutLayout = new QVBoxLayout(m_leftOut);
    auto* leftOutWhy =
        new QLabel(QStringLiteral("Ces fichiers, à côté du fichier choisi, n'ont été ni lus ni "
                                  "copiés dans le dossier \"media\"\u00A0:"),
                   m_leftOut);
    leftOutWhy->setWordWrap(true);
    leftOutLayout->addWidget(leftOutWhy);
    auto* leftOutFiles = new QLabel(leftOut.join(u'\n'), m_leftOut);
    leftOutFiles->setObjectName(QStringLiteral("lblLeftOut"));
    leftOutFiles->setWordWrap(true);
    leftOutLayout->addWidget(leftOutFiles);
    // Independent of the check's outcome: left-out files are told even when every format is
    // available.
    m_leftOut->setVisible(!leftOut.isEmpty());
    layout->addWidget(m_leftOut);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    m_convert = new QPushButton(QStringLiteral("Convertir le fichier"), this);
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(m_convert);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_convert, &QPushButton::clicked, this, &Pr_MediaInfo::convert);
    // Hiding the whole group also hides the labels inside it, and the fixed-size layout shrinks
    // the dialog to what remains.
    if (m_check.complete()) {
        m_comment->setText(QStringLiteral("Tous les fichiers nécessaires sont disponibles."));
        formatList->hide();
        m_missing->hide();
        m_convert->hide();
    } else {
        // Only what the converter can make is offered.
        m_convert->setVisible(!m_check.request.isEmpty());
        m_comment->setText(
            QStringLiteral("Afin que votre page Web soit compatible avec tous les navigateurs, il est "
                           "souhaitable que ce fichier ") +
            m_check.kindWord + QStringLiteral(" soit disponible dans les formats suivants :"));
    }
}

// An empty reason means the converter is free, and otherwise the same string opens the question.
// The running converter is tested before the busy flag, so its wording wins when both hold.
void Pr_MediaInfo::convert() {
    if (m_check.request.isEmpty()) return;
    QString reason;
    if (IsConverterRunning())
        reason = QStringLiteral("Le module de conversion est en cours de fonctionnement.");
    else if (shell::appState().ConverterBusy)
        reason = QStringLiteral("Un fichier est en cours de conversion.");
    if (reason.isEmpty()) {
        // Set before accept(), so the request is already in place when exec() returns to the
        // opener.
        shell::appState().ConversionRequest = m_check.request;
        accept();
        return;
    }
    const QString prompt = QStringList{reason,
                                       QString(),
                                       QStringLiteral("Souhaitez-vous ajouter ce fichier"),
                                       QStringLiteral("dans la file d'attente pour la conversion ?"),
                                       QString(),
                                       QStringLiteral("Vous pourrez convertir tous les fichiers plus tard.")}
                               .join(QStringLiteral("\r\n"));
    if (shell::ShowMessage(prompt, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                           frameGeometry()) == shell::AnswerYes) {
        QString why;
        // A refusal by the wait list is shown with its reason, and the dialog closes all the same.
        if (!AddToWaitList(m_check.request, &why))
            shell::ShowMessage(why, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               frameGeometry());
    }
    // Reached after a yes, a no or a failed addition: the shared request stays empty, so a file
    // that was queued is not handed over for direct conversion as well.
    shell::appState().ConversionRequest.clear();
    accept();
}

} // namespace vellumo::media
