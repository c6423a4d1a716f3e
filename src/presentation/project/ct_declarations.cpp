#include "presentation/project/ct_declarations.h"

#include "shell/settingsfile.h"

namespace vellumo::presentation::CT_Declarations {

namespace {

void defaultIfEmpty(QString& colour, const char* fallback) {
    if (colour.isEmpty()) colour = QString::fromLatin1(fallback);
}

} // namespace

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

    // Without a settings file the memory and colours keep what they held.
    if (shell::SettingsFileExists()) {
        const QString module = QStringLiteral("Module1");
        p.ImgPath = shell::ReadIni(module, QStringLiteral("ImgPath"));
        p.ImgFilter = shell::ReadIni(module, QStringLiteral("ImgFilter"));
        p.MediaPath = shell::ReadIni(module, QStringLiteral("MediaPath"));
        p.MediaFilter = shell::ReadIni(module, QStringLiteral("MediaFilter"));
        const QString prefs = QStringLiteral("Preferences");
        p.ZLNormalColor = shell::ReadIni(prefs, QStringLiteral("ZLNormalColor"));
        p.ZLHighlightColor = shell::ReadIni(prefs, QStringLiteral("ZLHighlightColor"));
        p.PtNormalColor = shell::ReadIni(prefs, QStringLiteral("PtNormalColor"));
        p.PtHighlightColor = shell::ReadIni(prefs, QStringLiteral("PtHighlightColor"));
    }
    defaultIfEmpty(p.PtNormalColor, "FF0000");
    defaultIfEmpty(p.PtHighlightColor, "00FF00");
    defaultIfEmpty(p.ZLNormalColor, "000000");
    defaultIfEmpty(p.ZLHighlightColor, "00FF00");

    if (PresentationEditorView* view = p.editorView()) {
        view->clearEditorView();
        view->refreshEditor();
    }
    p.Saved = true;
}

} // namespace vellumo::presentation::CT_Declarations
