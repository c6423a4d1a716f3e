/*
 * Carries out what the author does in the zone and point lists: clicks, keys, popup entries, and
 * the title, text, picture, delete and merge commands. The constructor registers the commands with
 * the editor, so list events mostly select a row and then run a command through the editor, which
 * comes back here. The commands work on the editor's current row and read it afresh at each call.
 * The merge panel is a small state of its own, opened by openMerge, changed by chooseMerge and
 * ended by validateMerge, cancelMerge or a cleared selection.
 */
#include "presentation/editor/listcommands.h"

#include "presentation/editor/zonecreation.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/programinfo.h"

#include <QTimer>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

// Removes only the CR LF pairs and puts nothing in their place: "one", CR LF, "two" becomes
// "onetwo". A lone CR or LF stays.
QString WithoutCrLf(QString text) {
    return text.remove(kCrLf);
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ListCommands::ListCommands(PresentationEditor& editor, QObject* parent)
    : QObject(parent), m_editor(editor), m_project(editor.project()) {
    using C = EditorCommand;
    // The handlers capture this, so each command registered here must also be in the destructor's
    // list.
    m_editor.setCommandHandler(C::EditTitle, [this] { editTitle(); });
    m_editor.setCommandHandler(C::EditText, [this] { editText(); });
    m_editor.setCommandHandler(C::CutOut, [this] { zonePicture(); });
    m_editor.setCommandHandler(C::MergeZones, [this] { openMerge(); });
    m_editor.setCommandHandler(C::ZoneUp, [this] { m_editor.moveZone(-1); });
    m_editor.setCommandHandler(C::ZoneDown, [this] { m_editor.moveZone(+1); });
    m_editor.setCommandHandler(C::DeletePoint, [this] { deletePoint(); });
    m_editor.setCommandHandler(C::DeleteZone, [this] { deleteZone(); });
    connect(&m_editor, &PresentationEditor::selectionCleared, this, &ListCommands::closeMerge);
}

// Empty handlers replace those that capture this, otherwise the editor could call into a destroyed
// object. The signal connection needs no such step, as QObject drops it.
ListCommands::~ListCommands() {
    using C = EditorCommand;
    for (C command : {C::EditTitle, C::EditText, C::CutOut, C::MergeZones, C::ZoneUp, C::ZoneDown,
                      C::DeletePoint, C::DeleteZone})
        m_editor.setCommandHandler(command, {});
}

int ListCommands::ask(const QString& question) const {
    return shell::ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                              m_editor.editorFrame());
}

// ---- The lists' events

bool ListCommands::mousePressed(ObjectList list, Qt::MouseButton button) {
    const bool zones = list == ObjectList::Zones;
    if (m_editor.creatingZone()) {
        // A click on a list while a zone is being traced asks to validate it.
        if (zones)
            m_editor.setCurrentZoneRow(-1);
        else
            m_editor.setCurrentPointRow(-1);
        m_editor.run(EditorCommand::CreateZone);
        return false;
    }
    const int row = zones ? m_editor.currentZoneRow() : m_editor.currentPointRow();
    // The one path that returns true: a right press with a current row. It leaves the row's check
    // and the highlight as they are.
    if (button == Qt::RightButton) return row >= 0;
    m_editor.checkRow(list, row);
    if (zones) {
        m_editor.showZoneHighlight(row);
        return false;
    }
    if (row < 0 || row >= m_project.Points.size()) return false;
    const PresentationPoint& point = m_project.Points[row];
    const QSize size = m_editor.pictureSize();
    // A coordinate that is not a whole number reads as 0 and so fails the edge test below. In a
    // picture 800 wide, x must lie from 2 to 798.
    const int x = point.X.toInt();
    const int y = point.Y.toInt();
    // A mark at the very edge is shown only by a double click.
    if (x >= 2 && x <= size.width() - 2 && y >= 2 && y <= size.height() - 2) m_editor.showPointHighlight(row);
    return false;
}

void ListCommands::mouseReleased(ObjectList list, Qt::MouseButton button) {
    if (button == Qt::RightButton || m_editor.creatingZone()) return;
    const bool zones = list == ObjectList::Zones;
    m_editor.checkRow(list, zones ? m_editor.currentZoneRow() : m_editor.currentPointRow());
    // The highlight shown by the press lasts only while the button is down, unless an object is
    // selected.
    if (zones && !m_editor.zoneSelected()) m_editor.showZoneHighlight(-1);
    if (!zones && !m_editor.pointSelected()) m_editor.showPointHighlight(-1);
}

void ListCommands::doubleClicked(ObjectList list) {
    // While a zone is traced no row may be selected, so a double click counts as a left press and
    // leads to the same validation.
    if (m_editor.creatingZone()) {
        mousePressed(list, Qt::LeftButton);
        return;
    }
    if (list == ObjectList::Zones)
        m_editor.selectZone(m_editor.currentZoneRow());
    else
        m_editor.selectPoint(m_editor.currentPointRow());
}

void ListCommands::keyPressed(ObjectList list, int key) {
    // With Ctrl down the points list leaves at once, so Delete and Enter are ignored there too;
    // the zones list has no such exit.
    if (list == ObjectList::Points) {
        // Ctrl with the arrows moves the selected point, not the row.
        if (m_editor.ctrlDown()) return;
        m_editor.checkRow(list, m_editor.currentPointRow());
        if (key == Qt::Key_Delete) deletePoint();
    } else {
        m_editor.recordZoneRow(m_editor.currentZoneRow());
        if (key == Qt::Key_Delete) deleteZone();
    }
    m_editor.updateCanvas();
    // Enter acts as a double click. It comes last, so the selection is made after the row has been
    // recorded and the canvas updated.
    if (IsEnter(key)) doubleClicked(list);
}

// Keeps a current row in one list at a time: entering one list clears the row of the other.
void ListCommands::focused(ObjectList list) {
    if (list == ObjectList::Points)
        m_editor.setCurrentZoneRow(-1);
    else
        m_editor.setCurrentPointRow(-1);
}

void ListCommands::popupChosen(ObjectList list, ListPopupEntry entry) {
    using E = ListPopupEntry;
    // The selection has to come first, because editTitle and editText look at zoneSelected to
    // choose between zone and point.
    auto selectThen = [this, list](EditorCommand command) {
        doubleClicked(list);
        m_editor.run(command);
    };
    switch (entry) {
    case E::EditTitle:
        selectThen(EditorCommand::EditTitle);
        break;
    case E::EditText:
        // The modal editor must not open inside the menu's own handling.
        QTimer::singleShot(m_textDelay, this, [this, list] {
            // Selection and command both wait for the timer, so they use the row that is current
            // when it fires. With this as the timer's context, nothing runs once the object is
            // destroyed.
            doubleClicked(list);
            m_editor.run(EditorCommand::EditText);
        });
        break;
    case E::EditPicture:
        if (list == ObjectList::Zones) selectThen(EditorCommand::CutOut);
        break;
    case E::EditOutline:
        if (list == ObjectList::Zones) selectThen(EditorCommand::EditOutline);
        break;
    case E::AttachMedia:
        // On the current zone, without selecting it.
        if (list == ObjectList::Zones) m_editor.run(EditorCommand::AttachMedia);
        break;
    case E::Merge:
        if (list == ObjectList::Zones) selectThen(EditorCommand::MergeZones);
        break;
    case E::Delete:
        if (list == ObjectList::Zones)
            deleteZone();
        else
            deletePoint();
        break;
    }
}

// ---- Commands on the current row

void ListCommands::editTitle() {
    // Without a selected zone the command goes to the points, where it does nothing if no point
    // row is current.
    if (m_editor.zoneSelected())
        zoneTitle();
    else
        pointTitle();
}

void ListCommands::editText() {
    if (m_editor.zoneSelected())
        zoneText();
    else
        pointText();
}

// Asks again until the name is accepted or the prompt is left. An empty answer counts as leaving,
// so a title cannot be cleared here.
void ListCommands::zoneTitle() {
    const int row = m_editor.currentZoneRow();
    if (row < 0 || row >= m_project.Zones.size()) return;
    const QString caption = shell::kProgramTitle + QStringLiteral(" - Objet");
    QString proposal = m_project.Zones[row].Title;
    for (;;) {
        const QString answer =
            shell::ShowPrompt(QStringLiteral("Nom de l'objet :"), caption, proposal, m_editor.editorFrame());
        if (answer.isEmpty() || answer == shell::kPromptCancelled) return;
        // The title names the zone's picture file: the creation's rules hold.
        const QString error = ZoneNameError(m_project, answer, row);
        if (error.isEmpty()) {
            // The row is tested again because the prompt ran in between and the list may have
            // become shorter.
            if (row >= m_project.Zones.size()) return;
            m_project.Zones[row].Title = answer;
            m_project.Saved = false;
            m_editor.refreshEditor();
            return;
        }
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           m_editor.editorFrame());
        // The refused name is offered again, so the author can correct it instead of retyping it.
        proposal = answer;
    }
}

void ListCommands::pointTitle() {
    const int row = m_editor.currentPointRow();
    if (row < 0 || row >= m_project.Points.size()) return;
    const QString answer = shell::ShowPrompt(QStringLiteral("Nom de l'objet :"),
                                             shell::kProgramTitle + QStringLiteral(" - Objet"),
                                             m_project.Points[row].Name, m_editor.editorFrame());
    // A point's name goes through no ZoneNameError check: any answer that is not empty is taken,
    // even one another point has.
    if (answer.isEmpty() || answer == shell::kPromptCancelled || row >= m_project.Points.size()) return;
    m_project.Points[row].Name = answer;
    m_project.Saved = false;
    m_editor.refreshEditor();
}

// Gives nullopt when no text editor is set, and the callers then leave the text alone. Otherwise
// they store the result.
std::optional<QString> ListCommands::editedText(const QString& name, const QString& before) {
    const auto& edit = m_editor.textEditor();
    if (!edit) return std::nullopt;
    // An abandoned edit stores the text as it was, without line breaks.
    const QString after = WithoutCrLf(edit(name, before).value_or(before));
    // Compared after the line breaks are removed, so abandoning the edit of a text that held CR LF
    // still marks the project unsaved.
    if (after != before) m_project.Saved = false;
    return after;
}

void ListCommands::zoneText() {
    const int row = m_editor.currentZoneRow();
    if (row < 0 || row >= m_project.Zones.size()) return;
    const auto text = editedText(m_project.Zones[row].Title, m_project.Zones[row].Text);
    if (text && row < m_project.Zones.size()) m_project.Zones[row].Text = *text;
}

void ListCommands::pointText() {
    const int row = m_editor.currentPointRow();
    if (row < 0 || row >= m_project.Points.size()) return;
    const auto text = editedText(m_project.Points[row].Name, m_project.Points[row].Text);
    if (text && row < m_project.Points.size()) m_project.Points[row].Text = *text;
}

void ListCommands::zonePicture() {
    const int row = m_editor.currentZoneRow();
    if (row < 0 || row >= m_project.Zones.size() || !m_pictureEditor) return;
    // The name comes from the editor run on this very zone, never from what
    // was read when a selection was made.
    const QString file = m_pictureEditor(row);
    // Any name that differs is stored, an empty one included. The row is tested again, since the
    // picture editor ran in between.
    if (row < m_project.Zones.size() && m_project.Zones[row].Picture != file) {
        m_project.Zones[row].Picture = file;
        m_project.Saved = false;
    }
    m_editor.refreshEditor();
}

// The question names the zone by its title, but the removal goes by the row read before the
// question was asked.
void ListCommands::deleteZone() {
    const int row = m_editor.currentZoneRow();
    if (row < 0 || row >= m_project.Zones.size()) return;
    if (ask(QStringLiteral("Voulez-vous supprimer la zone ") + kQuote + m_project.Zones[row].Title + kQuote +
            QStringLiteral(" ?")) != shell::AnswerYes)
        return;
    m_editor.removeZone(row);
}

void ListCommands::deletePoint() {
    const int row = m_editor.currentPointRow();
    if (row < 0 || row >= m_project.Points.size()) return;
    if (ask(QStringLiteral("Voulez-vous supprimer le point ") + kQuote + m_project.Points[row].Name + kQuote +
            QStringLiteral(" ?")) != shell::AnswerYes)
        return;
    m_editor.removePoint(row);
}

// ---- The merge panel

bool ListCommands::openMerge() {
    const int kept = m_editor.currentZoneRow();
    // The choices are built apart, so when there are none a panel that is already open keeps its
    // state.
    std::vector<MergeChoice> choices = MergeChoices(m_project, kept);
    // Nothing to merge with: the panel would only offer a wrong choice.
    if (choices.empty()) return false;
    m_choices = std::move(choices);
    m_mergeKept = kept;
    // The panel opens on the first other zone, ready to validate.
    m_choice = 0;
    m_mergeOpen = true;
    emit mergePanelChanged();
    return true;
}

void ListCommands::chooseMerge(int index) {
    // Any index outside the choices becomes -1, meaning no choice: with three choices, 3 gives -1
    // and validation is then refused.
    m_choice = index >= 0 && index < int(m_choices.size()) ? index : -1;
    emit mergePanelChanged();
}

bool ListCommands::canValidateMerge() const {
    // The kept zone must still be the current row. Moving to another row after opening the panel
    // blocks the merge until that row is current again.
    return m_mergeOpen && m_choice >= 0 && m_choice < int(m_choices.size()) &&
           m_mergeKept == m_editor.currentZoneRow() && m_mergeKept >= 0 &&
           m_mergeKept < m_project.Zones.size();
}

QString ListCommands::mergeKeptLabel() const {
    return m_mergeKept >= 0 && m_mergeKept < m_project.Zones.size()
               ? MergeLabel(m_project.Zones[m_mergeKept].Title)
               : QString();
}

QString ListCommands::mergeRemovedLabel() const {
    return m_choice >= 0 && m_choice < int(m_choices.size())
               ? MergeLabel(m_choices[std::size_t(m_choice)].title)
               : QString();
}

QString ListCommands::mergeExplanation() const {
    // Without a choice there is no removed zone to name, so the explanation stays empty.
    if (m_choice < 0) return {};
    return MergeExplanation(mergeKeptLabel(), mergeRemovedLabel());
}

bool ListCommands::validateMerge() {
    if (!canValidateMerge()) return false;
    // Both rows are copied before closeMerge, which resets the kept row to -1 and clears the
    // choices they come from.
    const int kept = m_mergeKept;
    const int removed = m_choices[std::size_t(m_choice)].zone;
    closeMerge();
    // A negative result from mergeZones is reported as false, yet the panel is already closed by
    // then.
    return m_editor.mergeZones(kept, removed) >= 0;
}

void ListCommands::cancelMerge() {
    closeMerge();
}

void ListCommands::closeMerge() {
    // Also reached from selectionCleared, so a panel that is already closed returns here and sends
    // no needless signal.
    if (!m_mergeOpen && m_choices.empty()) return;
    m_mergeOpen = false;
    m_choices.clear();
    m_choice = -1;
    m_mergeKept = -1;
    // Sent after all the fields are reset, so a listener that reads the labels or canValidateMerge
    // finds the closed state.
    emit mergePanelChanged();
}

} // namespace vellumo::presentation
