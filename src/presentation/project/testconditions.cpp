/*
 * The four settings are tested in a fixed order, and the first gap becomes an index into one table
 * of message, tab and signal. TestConditions passes that index to the message box and then to the
 * editor view. The lookups answer an empty string or -1 for an index outside the table.
 */
#include "presentation/project/testconditions.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <array>

namespace vellumo::presentation {

namespace {

struct ConditionReport {
    const char16_t* message;
    int tab;
    int signal;
};

// Rows are picked by PageCondition value, so their order must follow the enum: ConditionPageName
// is 2 and reads the third row, tab 1, signal 2.
constexpr std::array<ConditionReport, 4> kReports{{
    {u"Le dossier de travail n'est pas défini.", 0, 0},
    {u"L'image de référence n'a pas été définie.", 0, 1},
    {u"Le nom du fichier de page Web n'est pas défini !", 1, 2},
    {u"Le titre à afficher sur la page Web n'est pas défini !", 2, 3},
}};

bool known(int condition) {
    return condition >= 0 && condition < int(kReports.size());
}

} // namespace

int FirstMissingCondition(const PresentationProject& project) {
    if (project.strFolderName.isEmpty()) return ConditionWorkFolder;
    if (project.OrigImageFile.isEmpty()) return ConditionReferencePicture;
    // Only the name part counts, so a folder followed by a bare ".htm" is still unnamed.
    const QString pageName = shell::GetFileName(project.PageWeb);
    if (pageName.isEmpty() || pageName == QLatin1String(".htm")) return ConditionPageName;
    if (project.strAffiche.isEmpty()) return ConditionPageTitle;
    return -1;
}

QString MissingConditionMessage(int condition) {
    return known(condition) ? QString::fromUtf16(kReports[condition].message) : QString();
}

int ConditionTab(int condition) {
    return known(condition) ? kReports[condition].tab : -1;
}

int ConditionSignal(int condition) {
    return known(condition) ? kReports[condition].signal : -1;
}

bool TestConditions(PresentationProject& project) {
    const int missing = FirstMissingCondition(project);
    PresentationEditorView* view = project.editorView();
    if (missing >= 0)
        shell::ShowMessage(MissingConditionMessage(missing), shell::ButtonsOk, shell::IconCritical,
                           shell::kProgramTitle, view ? view->editorFrame() : QRect());
    // Runs on success too, with -1.
    if (view) view->pageConditionsChecked(missing);
    return missing < 0;
}

} // namespace vellumo::presentation
