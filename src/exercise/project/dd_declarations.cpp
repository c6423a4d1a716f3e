/*
 * Puts a project back to the values of a new exercise and supplies the check messages in three
 * languages. ResetProject works through the fields first, then the file gate and the remembered
 * folders, and tells the editor view last. SetCheckLanguage looks up the texts for the project's
 * language, copies them into the project and has the view show the preview that CheckPreviewText
 * builds. The project may have no editor view, so both test for one before using it.
 */
#include "exercise/project/dd_declarations.h"

#include "shell/appstate.h"
#include "shell/programinfo.h"
#include "shell/settingsfile.h"

namespace vellumo::exercise::DD_Declarations {

void ResetProject(ExerciseProject& p) {
    p.MobileObjects.clear();

    p.OrigImageFile.clear();
    p.OrigBackgroundImage.clear();
    p.strFolderName.clear();
    p.PageWeb.clear();
    p.strTitre.clear();
    p.strConsigne.clear();
    p.strAffiche.clear();
    p.ImageFile.clear();
    p.ValLargeur.clear();
    p.ValHauteur.clear();
    p.strBackgroundImage.clear();
    // Colours are held as six hexadecimal digits without a leading "#"; sizes and the options set
    // to "Faux" are text as well, not numbers or booleans.
    p.PictureFond = QStringLiteral("FFE2B2");
    p.TextSize = QStringLiteral("14");
    p.TextColor = QStringLiteral("800000");
    p.FonTexte = QStringLiteral("D9EBD1");
    p.TextBold.clear();
    p.TextItalic.clear();
    p.TextUnderlined.clear();
    p.ScriptPlacement = QStringLiteral("centré");
    p.TitelSize = QStringLiteral("22");
    p.TitelColor = QStringLiteral("008000");
    p.TitelBold.clear();
    p.TitelItalic.clear();
    p.TitelUnderline.clear();
    p.PictureTable = QStringLiteral("FFFFD2");
    p.Transparence = QStringLiteral("Faux");
    p.ImgAlt = QStringLiteral("Faux");
    p.ImgTransparent = QStringLiteral("Faux");
    p.Bouton = QStringLiteral("Faux");
    p.DocumentBouton.clear();
    p.DocumentOrigBouton.clear();
    p.TexteBouton = QStringLiteral("Aide");
    p.PlacesX.clear();
    p.PlacesY.clear();
    p.Verif = QStringLiteral("Faux");
    p.AudioFileOrig.clear();
    p.AudioFile.clear();
    p.Placement = QStringLiteral("Faux");
    p.FixedWidth = 0;
    p.FixedHeight = 0;
    p.ProjectPath.clear();
    p.ProjectName.clear();
    p.OwnFile.clear();
    // Emptied: what it holds from now on is its author's doing, until a
    // load begins the gate with the file it reads.
    p.FileGate.beginNew();

    // Without a settings file the remembered folders keep what they held.
    if (shell::SettingsFileExists()) {
        const QString module = QStringLiteral("Module2");
        p.ImgPath = shell::ReadIni(module, QStringLiteral("ImgPath"));
        p.ImgFilter = shell::ReadIni(module, QStringLiteral("ImgFilter"));
        p.MediaPath = shell::ReadIni(module, QStringLiteral("MediaPath"));
        p.MediaFilter = shell::ReadIni(module, QStringLiteral("MediaFilter"));
    }
    // This is the highest index, not a count: a limit of 24 objects gives 23.
    p.MaxObjectIndex = kMaxObjects - 1;
    p.FixedObjects.clear();
    p.FixedObjectSources.clear();

    // Left until the end so that a view reading the project while it clears itself finds the new
    // values, not a half-reset mix.
    if (ExerciseEditorView* view = p.editorView()) {
        view->clearEditorView();
        view->setEditorCaption(shell::TitleWithMajor() + u' ');
    }
}

const CheckMessages* CheckMessagesFor(const QString& language) {
    // The three tables are filled by position, so their texts must keep the same order. They are
    // static, built at the first call, so the returned pointer stays valid and must not be
    // deleted. In the source, \\' puts a real backslash before the apostrophe, and
    // SetCheckLanguage copies it into the project unchanged.
    static const CheckMessages french{QStringLiteral("Vérifier"),
                                      QStringLiteral("Parfait : tous les  objets sont correctement placés."),
                                      QStringLiteral("Un objet n\\'est pas correctement placé."),
                                      QStringLiteral("objets ne sont pas correctement placés."),
                                      QStringLiteral("Résultat"),
                                      QStringLiteral("Nombre d\\'essais")};
    static const CheckMessages english{QStringLiteral("Check"),
                                       QStringLiteral("Perfect: All items are correctly placed."),
                                       QStringLiteral("An object is not correctly placed."),
                                       QStringLiteral("objects are not placed correctly"),
                                       QStringLiteral("Result"),
                                       QStringLiteral("Number of attempts")};
    static const CheckMessages german{
        QStringLiteral("Prüfen"),
        QStringLiteral("Einwandfrei : Alle Dokumente liegen an der richtigen Stelle."),
        QStringLiteral("Ein Dokument liegt noch nicht an der richtigen Stelle."),
        QStringLiteral("Dokumente liegen nicht an der richtigen Stelle."),
        QStringLiteral("Ergebnis"),
        QStringLiteral("Zahl der Versuche")};
    // The language goes by its French name: "Anglais" finds the English texts, while "English" or
    // "anglais" ends at nullptr.
    if (language == QStringLiteral("Français")) return &french;
    if (language == QLatin1String("Anglais")) return &english;
    if (language == QLatin1String("Allemand")) return &german;
    return nullptr;
}

QString CheckPreviewText(const CheckMessages& m) {
    QString text = m.ResultWord + QStringLiteral(" : 100%     ") + m.AttemptsWord +
                   QStringLiteral(" : 1\r\n") + m.AllCorrect;
    // Removes every backslash in the text, so "d\'essais" shows as "d'essais". The line break
    // survives, because \r\n in the literal above is already two control characters and holds no
    // backslash.
    return text.remove(u'\\');
}

void SetCheckLanguage(ExerciseProject& project) {
    // The texts are copied, so later changes to project.Messages leave the shared table alone.
    // With an unknown language the preview below is still shown, built from the messages the
    // project already had.
    if (const CheckMessages* messages = CheckMessagesFor(project.Langue)) project.Messages = *messages;
    if (ExerciseEditorView* view = project.editorView())
        view->showCheckPreview(CheckPreviewText(project.Messages), project.Messages.ButtonCaption);
}

} // namespace vellumo::exercise::DD_Declarations
