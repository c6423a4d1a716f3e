/*
 * Runs the export as one straight sequence in which a cancelled dialog or a failed write ends the
 * call with false, so the offer to open comes only once the file exists.
 */
#include "presentation/texteditor/ui/exporttexts.h"

#include "presentation/project/textsrtf.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/ui/dialogs.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace vellumo::presentation {

bool mnuExportRTF_Click(QWidget* parent, PresentationProject& project) {
    // Without a parent the rectangle stays null; both messages below receive it.
    const QRect frame = parent ? parent->frameGeometry() : QRect();
    const QString path = shell::ShowSaveDialog(
        shell::appState().DialogStartFolder, QStringLiteral("rtf"),
        QStringLiteral("Fichiers RTF (*.rtf)|*.rtf|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*"),
        shell::TitleWithMajor() + QStringLiteral(" - Enregistrement des textes"),
        CT_Declarations::TextsRtfProposedName(project.PageWeb),
        QStringLiteral(" [CT_Main_mnuExportRTF_Click]"));
    // The text "0", not an empty path, marks a dialog left without a choice.
    if (path == QLatin1String("0")) return false;
    // The chosen extension is not looked at: a .txt name gets the same RTF content.
    const shell::FileWriteResult written =
        CT_Declarations::WriteRtfFile(path, CT_Declarations::AllTextsRtf(project));
    if (!written.ok) {
        shell::ShowMessage(written.error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, frame);
        return false;
    }
    const QString question =
        QStringLiteral("Le fichier ") + shell::GetFileName(path) +
        QStringLiteral(" a été enregistré.\rVoulez-vous l'ouvrir avec le programme associé ?");
    if (shell::ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle, frame) ==
        shell::AnswerYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Answering no still returns true, since the file is already written.
    return true;
}

} // namespace vellumo::presentation
