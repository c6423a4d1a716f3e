/*
 * Holds the fixed table that ties each command to its menu entry, toolbar button, shortcut and
 * tooltip, and finds a command's row in it. Both functions hand out references into the same
 * table, which is built on the first call and lasts until the program ends, so callers may keep
 * them.
 */
#include "exercise/editor/exercisecommands.h"

#include <algorithm>

namespace vellumo::exercise {

const std::vector<ExerciseCommandRow>& ExerciseCommandRows() {
    using C = ExerciseCommand;
    // The names do not mirror the commands: mnuSaveAuto belongs to Save and mnuSave to SaveAs. An
    // empty {} key sequence means the entry has no shortcut. The texts are pointers to literals,
    // so a row owns no string.
    static const std::vector<ExerciseCommandRow> rows{
        {C::Load, "mnuLoad", "barLoad", u"Charger un projet", QKeySequence(Qt::CTRL | Qt::Key_L), u""},
        {C::RestoreVersion, "mnuRecup", "", u"Restaurer une version antérieure", {}, u""},
        {C::Save, "mnuSaveAuto", "barSave", u"Sauvegarder un projet", QKeySequence(Qt::CTRL | Qt::Key_S),
         u""},
        {C::SaveAs, "mnuSave", "", u"Sauvegarder un projet sous...", {}, u""},
        {C::ConvertMedia, "mnuConvert", "", u"Convertir fichiers média en attente", {}, u""},
        {C::Reinitialise, "mnuReinit", "barReinit", u"Réinitialiser",
         QKeySequence(Qt::SHIFT | Qt::Key_Delete), u""},
        {C::Quit, "mnuQuit", "", u"Quitter", {}, u""},
        {C::AddPicture, "mnuAjouterObjet", "cmdAjoutImage", u"Ajouter un objet image",
         QKeySequence(Qt::CTRL | Qt::Key_F7), u"<c>Ajouter une image mobile à l'exercice."},
        {C::AddMedia, "mnuAjouteMedia", "cmdAjoutMedia", u"Ajouter un objet média",
         QKeySequence(Qt::CTRL | Qt::Key_F8), u"<c>Ajouter un fichier audio ou vidéo mobile à l'exercice."},
        {C::AddText, "mnuAjoutTexte", "cmdAjoutTexte", u"Ajouter un objet texte",
         QKeySequence(Qt::CTRL | Qt::Key_F9), u"<c>Ajouter un objet texte mobile à l'exercice."},
        {C::Placement,
         "mnuEmplacement",
         "barPlace",
         u"Configuration avancée de la page Web",
         {},
         u"<c>Ajouter des objets fixes sur le fond de page\r\nDélimiter les emplacements des objets mobiles "
         u"sur l'image\r\net ajouter un bouton de vérification à l'exercice."},
        {C::CreatePage, "mnuCreation", "barWeb", u"Créer la page Web", QKeySequence(Qt::CTRL | Qt::Key_F12),
         u"<c>Créer la page Web."},
        {C::Documentation, "mnuDocumentation", "barAide", u"Documentation", QKeySequence(Qt::Key_F1), u""},
        {C::Introduction, "mnuInfos", "", u"Infos", {}, u""},
    };
    return rows;
}

const ExerciseCommandRow& ExerciseCommandRowOf(ExerciseCommand command) {
    const auto& rows = ExerciseCommandRows();
    // The result is dereferenced without a test against end(), so every ExerciseCommand value must
    // have a row; add the row together with a new value.
    return *std::find_if(rows.begin(), rows.end(), [command](const auto& r) { return r.command == command; });
}

} // namespace vellumo::exercise
