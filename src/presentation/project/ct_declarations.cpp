#include "presentation/project/ct_declarations.h"

#include "shell/colors.h"
#include "shell/settingsfile.h"

#include <array>

namespace vellumo::presentation::CT_Declarations {

void ResetProject(PresentationProject& p) {
    p.Zones.clear();
    p.Points.clear();
    p.ListImg.clear();
    p.TraceX.clear();
    p.TraceY.clear();

    p.OrigImageFile.clear();
    p.OrigBackgroundImage.clear();
    p.strFolderName.clear();
    p.PageWeb.clear();
    p.strTitre.clear();
    p.strContent.clear();
    p.strAffiche.clear();
    p.ImageFile.clear();
    p.ValLargeur.clear();
    p.ValHauteur.clear();
    p.strBackgroundImage.clear();
    p.PictureFond = QStringLiteral("FFE2B2");
    p.BaloonSize = QStringLiteral("14");
    p.BaloonTextColor = QStringLiteral("800000");
    p.FonBulle = QStringLiteral("FFFFCC");
    p.BaloonBold.clear();
    p.BaloonItalic.clear();
    p.BaloonUnderlined.clear();
    p.TitelPlacement = QStringLiteral("center");
    p.TitelSize = QStringLiteral("16");
    p.TitelColor = QStringLiteral("663300");
    p.TitelBold.clear();
    p.TitelItalic.clear();
    p.TitelUnderline.clear();
    p.ZoneTexte.clear();
    p.LargeurBulle.clear();
    p.ZoneTracing = false;
    p.WorkImageReady = false;
    p.ProjectPath.clear();
    p.ProjectName.clear();
    p.OwnFile.clear();
    p.NamedSources.clear();
    // Emptied: what it holds from now on is its author's doing, until a
    // load begins the gate with the file it reads.
    p.FileGate.beginNew();

    // Without a settings file the dialog memory and the colours keep what
    // they held; an empty colour takes its default.
    const bool settings = shell::SettingsFileExists();
    if (settings) {
        const QString module = QStringLiteral("Module1");
        p.ImgPath = shell::ReadIni(module, QStringLiteral("ImgPath"));
        p.ImgFilter = shell::ReadIni(module, QStringLiteral("ImgFilter"));
        p.MediaPath = shell::ReadIni(module, QStringLiteral("MediaPath"));
        p.MediaFilter = shell::ReadIni(module, QStringLiteral("MediaFilter"));
    }
    // Same order as the preference keys: points, then zone outlines.
    const std::array<QString*, 4> colours = {&p.PtNormalColor, &p.PtHighlightColor, &p.ZLNormalColor,
                                             &p.ZLHighlightColor};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (settings)
            *colours[i] = shell::ReadIni(shell::kPreferencesSection, shell::kPreferenceColorKeys[i]);
        if (colours[i]->isEmpty()) *colours[i] = shell::kPreferenceColorDefaults[i];
    }

    if (PresentationEditorView* view = p.editorView()) {
        view->clearEditorView();
        view->refreshEditor();
    }
    p.Saved = true;
}

} // namespace vellumo::presentation::CT_Declarations
