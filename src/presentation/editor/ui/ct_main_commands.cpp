// The presentation window's commands: one QAction each, shared by the menu
// bar, the toolbar and the zone list's order buttons, run through the
// editor controller.

#include "presentation/editor/ui/CT_Main.h"

#include "shell/ui/Util_Stock.h"
#include "shell/ui/toolbargradient.h"

#include <QListWidget>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace vellumo::presentation {

namespace {

// The table holds everything fixed about a command, and buildCommands turns each row into one
// QAction. The text members are bare pointers to string literals, which live as long as the
// program, so a row owns no text. A row must not be given a pointer into a temporary string.
struct CommandRow {
    EditorCommand command;
    // Becomes the action's object name, by which findChild can look it up. It is read as Latin-1,
    // so plain ASCII is the safe choice for a new row.
    const char* name;
    const char16_t* caption;
    // An empty sequence, written {} in the rows, means the command has no shortcut.
    QKeySequence shortcut;
    const char16_t* toolTip; // toolbar tooltip, "" when not on the toolbar
};

// Built on the first call and then handed out by reference. The order of the rows decides nothing
// on screen, since the menus and the toolbar name their commands themselves. Every command placed
// or updated below needs a row, because the lookups use at(), which throws when the key is absent.
// A command listed twice would leave two actions, with only the later one reachable through
// m_actions.
const std::vector<CommandRow>& commandRows() {
    static const std::vector<CommandRow> rows{
        {EditorCommand::Load, "mnuLoad", u"Charger un projet", QKeySequence(Qt::CTRL | Qt::Key_L),
         u"<c>Charger un projet"},
        {EditorCommand::RestoreVersion, "mnuRecup", u"Restaurer une version antérieure", {}, u""},
        {EditorCommand::SaveInPlace, "mnuSaveAuto", u"Sauvegarder le projet",
         QKeySequence(Qt::CTRL | Qt::Key_S), u"<c>Sauvegarder le projet en cours"},
        {EditorCommand::SaveAs, "mnuSave", u"Sauvegarder le projet sous...", {}, u""},
        {EditorCommand::ExportZone,
         "mnuExport",
         u"Exporter une zone",
         {},
         u"<c>Exporter la zone sélectionnée"},
        {EditorCommand::ImportZone, "mnuImport", u"Importer une zone", {}, u"<c>Importer une zone"},
        {EditorCommand::ConvertMedia, "mnuConvert", u"Convertir fichiers média en attente", {}, u""},
        {EditorCommand::ExportRtf, "mnuExportRTF", u"Exporter les textes en RTF", {}, u""},
        {EditorCommand::Reinitialise, "mnuReinit", u"Réinitialiser", QKeySequence(Qt::SHIFT | Qt::Key_Delete),
         u"<c>Réinitialiser"},
        {EditorCommand::Preferences, "mnuPreferences", u"Préférences interface", {}, u""},
        {EditorCommand::Quit, "mnuQuit", u"Quitter", {}, u""},
        {EditorCommand::Parameters, "mnuParam", u"Paramètres", QKeySequence(Qt::CTRL | Qt::Key_P),
         u"<c>Modifier les paramètres"},
        {EditorCommand::CreateZone,
         "mnuCreateZone",
         u"Créer une zone réactive",
         {},
         u"<c>Tracer une nouvelle zone"},
        {EditorCommand::CancelOperation,
         "mnuCancelOperation",
         u"Annuler l'opération en cours",
         {},
         u"<c>Annuler la création de la zone"},
        {EditorCommand::EditTitle, "mnuModifTitre", u"Modifier le titre", {}, u"<c>Modifier le titre"},
        {EditorCommand::EditText,
         "mnuModifTexte",
         u"Modifier le texte d'accompagnement",
         {},
         u"<c>Modifier le texte d'accompagnement"},
        {EditorCommand::CutOut,
         "mnuModifDetourage",
         u"Détourage de la zone",
         {},
         u"<c>Modifier l'image de cette zone"},
        {EditorCommand::EditOutline,
         "mnuModifTraceZone",
         u"Modifier le tracé de la zone",
         {},
         u"<c>Modifier le tracé de cette zone"},
        {EditorCommand::AttachMedia,
         "mnuModifAudio",
         u"Associer un fichier audio ou vidéo à la zone",
         {},
         u"<c>Associer un fichier audio ou vidéo à cette zone"},
        {EditorCommand::MergeZones,
         "mnuFusionZones",
         u"Fusionner cette zone avec...",
         {},
         u"<c>Fusionner cette zone avec une autre"},
        {EditorCommand::CreatePage, "mnuCreation", u"Créer la page Web", QKeySequence(Qt::CTRL | Qt::Key_F12),
         u"<c>Créer la page Web"},
        {EditorCommand::Refresh, "mnuRefresh", u"Rafraîchir l'affichage", QKeySequence(Qt::Key_F5),
         u"<c>Rafraîchir l'affichage"},
        {EditorCommand::FitToPicture, "mnuAdapt", u"Adapter à l'image", QKeySequence(Qt::Key_F11), u""},
        {EditorCommand::Documentation, "mnuDocumentation", u"Documentation", QKeySequence(Qt::Key_F1),
         u"<c>Documentation"},
        {EditorCommand::Introduction, "mnuInfos", u"Infos", {}, u""},
        {EditorCommand::ZoneUp, "cmdUp", u"Monter la zone", {}, u""},
        {EditorCommand::ZoneDown, "cmdDown", u"Descendre la zone", {}, u""},
        {EditorCommand::DeletePoint, "mnuList3Suppr", u"Supprimer ce point", {}, u""},
        {EditorCommand::DeleteZone, "mnuList6Suppr", u"Supprimer cette zone", {}, u""},
    };
    return rows;
}

} // namespace

// Works in two stages: first every action is created and stored in m_actions, then menus, pictures
// and toolbar pick them up from there. It must run once, before updateStates, which looks up the
// same entries. A second run would add the menus and the toolbar again.
void CT_Main::buildCommands() {
    for (const CommandRow& row : commandRows()) {
        // The window is the parent and deletes the action with itself, so m_actions holds plain
        // pointers that it doesn't own.
        auto* action = new QAction(QString::fromUtf16(row.caption), this);
        action->setObjectName(QLatin1String(row.name));
        if (!row.shortcut.isEmpty()) action->setShortcut(row.shortcut);
        const QString tip = QString::fromUtf16(row.toolTip);
        if (!tip.isEmpty()) action->setToolTip(tip);
        // The lambda keeps its own copy of the enum value instead of the loop's reference.
        // m_editor is read through this at the moment the command is triggered, not when the
        // connection is made.
        const EditorCommand command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { m_editor->run(command); });
        m_actions[command] = action;
    }
    // Adds the existing actions and creates none, so a later setEnabled or setText on an action
    // shows in its menu and on the toolbar alike.
    auto add = [this](QMenu* menu, std::initializer_list<EditorCommand> commands) {
        for (EditorCommand command : commands)
            menu->addAction(m_actions.at(command));
    };
    using C = EditorCommand;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("mnuFichier"));
    // With QMenu's default collapsible separators, one at the very top of a menu is not drawn.
    file->addSeparator();
    add(file, {C::Load});
    file->addSeparator();
    add(file, {C::RestoreVersion});
    file->addSeparator();
    add(file, {C::SaveInPlace, C::SaveAs});
    file->addSeparator();
    add(file, {C::ExportZone, C::ImportZone, C::ConvertMedia});
    file->addSeparator();
    add(file, {C::ExportRtf});
    file->addSeparator();
    add(file, {C::Reinitialise});
    file->addSeparator();
    add(file, {C::Preferences});
    file->addSeparator();
    add(file, {C::Quit});

    QMenu* project = menuBar()->addMenu(QStringLiteral("&Projet"));
    project->setObjectName(QStringLiteral("mnuProjet"));
    add(project, {C::Parameters});
    project->addSeparator();
    add(project, {C::CreateZone, C::CancelOperation});
    project->addSeparator();
    add(project, {C::EditTitle, C::EditText, C::CutOut, C::EditOutline, C::AttachMedia});
    project->addSeparator();
    add(project, {C::MergeZones});
    project->addSeparator();
    add(project, {C::CreatePage});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Affichage"));
    view->setObjectName(QStringLiteral("mnuAffich"));
    add(view, {C::Refresh, C::FitToPicture});
    QMenu* help = menuBar()->addMenu(QStringLiteral("A&ide"));
    help->setObjectName(QStringLiteral("mnuAide"));
    add(help, {C::Documentation, C::Introduction});

    // Every entry gets its picture; the toolbar shares the same actions.
    shell::GiveMenuPictures(menuBar()->actions());
    // The export entry's caption follows the current zone; its picture stays.
    m_actions.at(C::ExportZone)->setIcon(shell::Util_Stock::instance().PicMenu(2));
    // The order and delete commands belong to none of the menus above, so the pass over the menu
    // bar's actions doesn't reach them and they get their pictures here. fromTheme gives an empty
    // icon when the theme lacks the name.
    m_actions.at(C::ZoneUp)->setIcon(QIcon::fromTheme(QStringLiteral("go-up-symbolic")));
    m_actions.at(C::ZoneDown)->setIcon(QIcon::fromTheme(QStringLiteral("go-down-symbolic")));
    m_actions.at(C::DeletePoint)->setIcon(shell::Util_Stock::instance().PicMenu(25));
    m_actions.at(C::DeleteZone)->setIcon(shell::Util_Stock::instance().PicMenu(25));

    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    shell::PaintToolbarGradient(m_toolBar);
    // Each call makes one group and closes it with a separator.
    auto tools = [this](std::initializer_list<EditorCommand> commands) {
        for (EditorCommand command : commands)
            m_toolBar->addAction(m_actions.at(command));
        m_toolBar->addSeparator();
    };
    tools({C::Reinitialise, C::Load, C::SaveInPlace});
    tools({C::Parameters});
    tools({C::CreateZone, C::CancelOperation});
    tools({C::Refresh});
    tools({C::EditTitle, C::EditText, C::CutOut, C::EditOutline, C::AttachMedia, C::MergeZones});
    tools({C::ImportZone, C::ExportZone});
    tools({C::CreatePage});
    // Added directly rather than through tools, so that no separator trails after the last button.
    m_toolBar->addAction(m_actions.at(C::Documentation));
}

// Unlike the at() lookups, an unknown command gives a null pointer here instead of an exception,
// so callers must check the result.
QAction* CT_Main::action(EditorCommand command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

// Copies the editor's current state onto the actions. Commands not named here, such as Load or
// Quit, are left as they are.
void CT_Main::updateStates() {
    const EditorCommandStates s = m_editor->commandStates();
    using C = EditorCommand;
    QAction* exportZone = m_actions.at(C::ExportZone);
    exportZone->setEnabled(s.exportZone);
    // This replaces the caption and tooltip from the table, which therefore last only until the
    // first update.
    exportZone->setText(s.exportCaption);
    exportZone->setToolTip(s.exportToolTip);
    m_actions.at(C::ZoneUp)->setEnabled(s.zoneUp);
    m_actions.at(C::ZoneDown)->setEnabled(s.zoneDown);
    m_actions.at(C::ImportZone)->setEnabled(s.importZone);
    m_actions.at(C::RestoreVersion)->setEnabled(s.restoreVersion);
    QAction* create = m_actions.at(C::CreateZone);
    create->setEnabled(s.createZone);
    create->setText(s.createZoneCaption);
    // One action both starts a zone and validates it. While a zone is being created it shows
    // picture 26 and the validation tooltip, otherwise picture 6 and the tooltip that its table
    // row also carries; keep those two texts in step.
    const bool creating = m_editor->creatingZone();
    create->setIcon(shell::Util_Stock::instance().PicMenu(creating ? 26 : 6));
    create->setToolTip(creating ? QStringLiteral("<c>Valider la création de la zone")
                                : QStringLiteral("<c>Tracer une nouvelle zone"));
    m_actions.at(C::CancelOperation)->setEnabled(s.cancelOperation);
    m_actions.at(C::EditTitle)->setEnabled(s.editTitle);
    m_actions.at(C::EditText)->setEnabled(s.editText);
    // These four share a single flag and switch together.
    for (C command : {C::CutOut, C::EditOutline, C::AttachMedia, C::MergeZones})
        m_actions.at(command)->setEnabled(s.zoneCommands);
    // The lists show the rows the editor works on (a command may have moved
    // or dropped them).
    for (auto [list, row] : {std::pair{m_pointList, m_editor->currentPointRow()},
                             std::pair{m_zoneList, m_editor->currentZoneRow()}}) {
        // A row beyond the list is skipped: with 3 items, row 3 changes nothing, while row 2 is
        // selected if it isn't current already. Row -1 passes the test and clears the current row.
        if (list->currentRow() == row || row >= list->count()) continue;
        // setCurrentRow emits its change signals before it returns, and m_filling is up meanwhile
        // to mark the change as the program's own. The previous value is put back rather than
        // false, so an update made during an outer fill doesn't lower the flag early.
        const bool filling = m_filling;
        m_filling = true;
        list->setCurrentRow(row);
        m_filling = filling;
    }
    // Deletion follows the editor's rows, not the lists' selection, so it is right even when a
    // list was skipped above: row 0 enables it, -1 disables it.
    m_actions.at(C::DeletePoint)->setEnabled(m_editor->currentPointRow() >= 0);
    m_actions.at(C::DeleteZone)->setEnabled(m_editor->currentZoneRow() >= 0);
}

} // namespace vellumo::presentation
