#include "presentation/editor/editorstate.h"

#include "shell/paths.h"

namespace vellumo::presentation {

void ApplyPageDefaults(PresentationProject& p) {
    if (p.PageWeb.isEmpty()) p.PageWeb = QStringLiteral("page.htm");
    if (!p.strFolderName.isEmpty())
        p.PageWeb = shell::PathInFolder(p.strFolderName, shell::GetFileName(p.PageWeb));
    if (p.strTitre.isEmpty()) p.strTitre = QStringLiteral("page");
    // The page's description is the title shown on it. The shown title is
    // what the author sees and types, so it wins over a description that
    // differs; a project without one takes its description.
    if (p.strAffiche.isEmpty())
        p.strAffiche = p.strContent.isEmpty() ? QStringLiteral("Page Web interactive") : p.strContent;
    p.strContent = p.strAffiche;
    if (p.LargeurBulle.isEmpty()) p.LargeurBulle = QStringLiteral("360");
}

EditorCommandStates ComputeCommandStates(const EditorStateInputs& in) {
    EditorCommandStates s;
    const bool hasRow = in.currentZoneRow >= 0 && in.currentZoneRow < in.zoneCount;
    s.exportZone = hasRow;
    if (hasRow) {
        s.exportCaption = QStringLiteral("Exporter la zone ") + in.currentZoneTitle;
        s.exportToolTip = s.exportCaption;
    } else {
        s.exportCaption = QStringLiteral("Exporter une zone");
        s.exportToolTip = QStringLiteral("<c>Exporter la zone sélectionnée");
    }
    if (in.zoneCount >= 2 && hasRow) {
        s.zoneUp = in.currentZoneRow > 0;
        s.zoneDown = in.currentZoneRow < in.zoneCount - 1;
    }
    s.importZone = in.importEnabled;
    s.restoreVersion = in.workFolderSet;
    // Creating a zone needs the work image; once started, the same command
    // validates the zone.
    s.createZone = in.workImageSet || in.creatingZone;
    s.createZoneCaption = in.creatingZone ? QStringLiteral("Valider la création de la zone")
                                          : QStringLiteral("Créer une zone réactive");
    s.cancelOperation = in.creatingZone;
    s.editTitle = in.zoneSelected || in.pointSelected;
    s.editText = s.editTitle;
    s.zoneCommands = in.zoneSelected;
    return s;
}

} // namespace vellumo::presentation
