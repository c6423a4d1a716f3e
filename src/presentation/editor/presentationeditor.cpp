/*
 * Keeps the editing state of one project, made up of the current rows, the recorded selection, the
 * highlight, the work image and the pointer, and turns commands, mouse and keys into changes of
 * that project. A command reaches its action through run, which looks it up in a table the
 * constructor fills and setCommandHandler can alter. The window learns of changes by signals and
 * then reads the state back, for instance through commandStates and modeText. Removing,
 * reordering, merging and moving lower the project's Saved flag, which askToSaveChanges reads
 * before a load or a close. Order matters in the selection code: clearSelection empties the trace
 * and the highlight, so whatever refills them has to come after it.
 */
#include "presentation/editor/presentationeditor.h"

#include "presentation/editor/zonemerge.h"
#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/project/projectbackup.h"
#include "presentation/project/testconditions.h"
#include "presentation/project/workimage.h"
#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/freedmemory.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/programinfo.h"

#include <QImageReader>
#include <QPainter>

#include <utility>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Shared by the export and import dialogs, so that both carry the same title after the program's.
const QString kZoneFileTitleSuffix = QStringLiteral(" - Fichier de paramètres de zone");

} // namespace

PresentationEditor::PresentationEditor(PresentationProject& project, QObject* parent)
    : QObject(parent), m_project(project) {
    // The project holds a plain pointer to this editor from here on, which is why the destructor
    // has to withdraw it.
    m_project.setEditorView(this);
    installBuiltInCommands();
}

PresentationEditor::~PresentationEditor() {
    // Another editor may have registered itself since; its registration must survive the end of
    // this one.
    if (m_project.editorView() == this) m_project.setEditorView(nullptr);
}

// Fills the table with the default actions. Each lambda captures this and calls a method at the
// time of the command, so actions installed later, such as the media attachment, are found without
// registering again.
void PresentationEditor::installBuiltInCommands() {
    m_handlers[EditorCommand::Load] = [this] { loadProject(); };
    // The number is the mode SaveProject receives: -1 to save in place, 0 to save as.
    // askToSaveChanges uses 0 as well.
    m_handlers[EditorCommand::SaveInPlace] = [this] { saveProject(-1); };
    m_handlers[EditorCommand::SaveAs] = [this] { saveProject(0); };
    m_handlers[EditorCommand::Reinitialise] = [this] { reinitialise(); };
    m_handlers[EditorCommand::Refresh] = [this] { refresh(); };
    m_handlers[EditorCommand::CreatePage] = [this] { createPage(); };
    m_handlers[EditorCommand::ConvertMedia] = [this] { convertMedia(); };
    m_handlers[EditorCommand::AttachMedia] = [this] {
        // Without a selected zone there is nothing to attach to.
        if (m_currentZoneRow < 0 || m_currentZoneRow >= m_project.Zones.size()) return;
        if (!m_attachMedia) {
            qWarning("PresentationEditor: no media attach action installed");
            return;
        }
        m_attachMedia(m_currentZoneRow);
    };
    m_handlers[EditorCommand::ExportZone] = [this] { exportZone(); };
    m_handlers[EditorCommand::ImportZone] = [this] { importZone(); };
    m_handlers[EditorCommand::FitToPicture] = [this] { emit fitRequested(); };
    // The clock is looked up when the archive is made, not here, so one set in m_io after
    // construction is still used.
    m_archiveMaker = [this] {
        return BackupProjectToTemp(m_project, m_io.now ? m_io.now() : QDateTime::currentDateTime()).ok;
    };
}

void PresentationEditor::reopenProject() {
    // The view is refitted only if a project was opened, but the memory is given back either way,
    // since a failed opening may have released data too.
    if (OpenProject(m_project, m_io)) emit fitRequested();
    shell::GiveBackFreedMemory();
}

shell::RestoreModule PresentationEditor::restoreModule() {
    // The module gets callbacks into this editor: one to reopen the project and one to ask about
    // unsaved changes. Both capture this, so the module must not call them after the editor is
    // gone.
    shell::RestoreModule module = RestoreModuleOf(m_project, [this] { reopenProject(); });
    module.keepChanges = [this] { return askToSaveChanges(); };
    module.clock = m_io.now;
    return module;
}

// ---- Opening and closing

void PresentationEditor::openWindow() {
    shell::AppState& state = shell::appState();
    state.ActiveModule = 1;
    // Defaults come first, so without a startup project the window shows an empty project, and
    // with one nothing from an earlier session shows through.
    CT_Declarations::ResetProject(m_project);
    if (!state.StartupProjectPath.isEmpty()) {
        // Raised before the opening and lowered below on every path, because other code can read
        // this shared state while the project loads.
        state.StartupProjectLoading = 1;
        // The opening decides whether the project is saved: copies taken in
        // on "Oui" are named only once the next save writes them.
        OpenProject(m_project, m_io);
        // Asked for whatever the opening returned, unlike loadProject, which asks only after a
        // success.
        emit fitRequested();
    }
    // Whatever the opening gave, the splash window may hand over now.
    state.StartupProjectLoading = 0;
    state.SkipParametersCancelQuestion = true;
}

// Returns true when the caller may drop the current project: nothing to save, "Non", or "Oui"
// followed by a completed save. Cancelling the question, or a save that does not end as Saved,
// gives false, and the caller must then stop.
bool PresentationEditor::askToSaveChanges() {
    if (m_project.Saved) return true;
    const int answer =
        shell::ShowMessage(QStringLiteral("Souhaitez-vous enregistrer le projet ?"),
                           shell::ButtonsYesNoCancel, shell::IconQuestion, shell::kProgramTitle, frame());
    if (answer == shell::AnswerNo) return true;
    if (answer != shell::AnswerYes) return false;
    return SaveProject(m_project, 0, m_io).outcome == SaveOutcome::Saved;
}

bool PresentationEditor::closeRequested() {
    shell::appState().SkipParametersCancelQuestion = true;
    return askToSaveChanges();
}

// ---- Work image

void PresentationEditor::setWorkImage(const QImage& image) {
    m_workImage = image;
    emit canvasChanged();
    emit statesChanged();
    emit layoutRequested();
}

// Reloads the work image from disk. The local image starts null and stays so if the gate refuses
// the file, the picture check fails or the decoding fails, so a stale picture is not left on show.
void PresentationEditor::workImageChanged() {
    const QString path = WorkImagePath(m_project);
    QImage image;
    // The page publishes the picture shown here: a work image the project may
    // not read (in a working folder that is not its own, or a link leading
    // elsewhere) is not shown either. It is read from the file the gate
    // opened.
    const shell::OpenedFile opened = m_project.FileGate.open(path);
    if (!opened) {
        setWorkImage(image);
        return;
    }
    // A work bitmap of a phone's photo is hundreds of megabytes: read off
    // the window's thread, which stays drawn.
    shell::RunOffThread([&](const shell::WorkProgress&) {
        // The check reads from the same open file, so the position must go back to the start
        // before the decoder reads it. Reopening by name instead could reach another file than the
        // one the gate opened.
        if (shell::CheckPictureFile(*opened).good() && opened->seek(0)) {
            QImageReader reader(opened.get());
            image = reader.read();
        }
    });
    // The work above fills a local variable by reference, so this relies on RunOffThread returning
    // only when the work is over.
    setWorkImage(image);
}

void PresentationEditor::workImageMade(const QImage& image) {
    // The former picture may be hundreds of megabytes: given back off the
    // window's thread.
    QImage former = std::exchange(m_workImage, QImage());
    // QImage shares its pixels, so they are freed here only if no other copy holds them. Until
    // setWorkImage below, m_workImage is null and a repaint finds no picture.
    shell::RunOffThread([&](const shell::WorkProgress&) { former = QImage(); });
    setWorkImage(image);
}

// Returns false, with nothing touched, when no runner is installed. Otherwise it returns true even
// if the folder or the name was refused and the runner not called; the reload at the end then
// shows what the project's file gives.
bool PresentationEditor::rebuildWorkImage() {
    if (!m_workImageRunner) return false;
    // Written in img as the gate holds it, held until the run ends: never
    // where the name leads. An img the gate cannot hold gets nothing.
    const shell::HeldFolder img =
        m_project.FileGate.heldWorkSubfolder(m_project.strFolderName, QStringLiteral("img"), true);
    const QString& name = m_project.ImageFile;
    if (img.valid() && !name.isEmpty() && shell::BareFileName(name) == name)
        m_workImageRunner(m_project.FileGate, m_project.OrigImageFile, img.placeOf(name));
    // Set before the reload and on the refused path too, so that the startup state does not stay
    // pending on a picture that was not made.
    m_project.WorkImageReady = true;
    shell::appState().StartupProjectLoading = 0;
    workImageChanged();
    return true;
}

// ---- The project shown

void PresentationEditor::clearEditorView() {
    // Assigned directly rather than through setWorkImage, which would also ask for a new layout.
    // The command states are still signalled, by setImportEnabled below.
    m_workImage = QImage();
    m_highlight = {};
    setImportEnabled(false);
    emit captionChanged(shell::TitleWithMajor() + QStringLiteral(" "));
    emit canvasChanged();
}

// Redraws everything from the project. The highlight is cleared before the signals go out, so a
// caller that wants a mark to stay lit must set it again afterwards, as pointerReleased and
// keyReleased do.
void PresentationEditor::refreshEditor() {
    // With a point selected, as at the end of a point move, the page parameters are left as they
    // are.
    if (!m_selection.pointSelected) {
        ApplyPageDefaults(m_project);
        emit pageParametersRefreshed();
    }
    // A full redraw draws every mark in its normal colour.
    m_highlight = {};
    emit projectShown();
    emit canvasChanged();
    emit statesChanged();
    emit modeTextChanged(modeText());
    emit layoutRequested();
}

QRect PresentationEditor::editorFrame() const {
    return frame();
}

void PresentationEditor::layoutEditor() {
    emit layoutRequested();
}

// A negative value means that every condition is met; zero or more names the missing one, so 0 is
// a failure and not a success. A failure also ends a zone creation under way.
void PresentationEditor::pageConditionsChecked(int missing) {
    if (missing >= 0) {
        setImportEnabled(false);
        setCreatingZone(false);
        emit pageConditionMissing(missing);
    } else {
        setImportEnabled(true);
    }
}

void PresentationEditor::projectFileChanged(const QString& path) {
    emit captionChanged(ProjectCaption(path));
    setImportEnabled(true);
    emit hintHidden();
}

void PresentationEditor::setImportEnabled(bool enabled) {
    m_importEnabled = enabled;
    emit statesChanged();
}

// ---- Lists and selection

void PresentationEditor::setCurrentZoneRow(int row) {
    // Moving the list to another row drops the selection, while setting the same row again keeps
    // it. With zone 2 selected, row 2 changes nothing, but row 3 or -1 clears.
    if (m_selection.zoneSelected && row != m_selection.zoneRow) clearSelection();
    m_currentZoneRow = row;
    emit statesChanged();
}

void PresentationEditor::setCurrentPointRow(int row) {
    if (m_selection.pointSelected && row != m_selection.pointRow) clearSelection();
    m_currentPointRow = row;
    emit statesChanged();
}

// Clears the former selection unless the same row of the same list is taken again. recordRow sets
// the other list's row to -1, so going from zone 2 to point 0 finds a recorded point row of -1 and
// clears; clicking zone 2 twice does not.
void PresentationEditor::checkRow(ObjectList list, int row) {
    const int recorded = list == ObjectList::Zones ? m_selection.zoneRow : m_selection.pointRow;
    if (recorded < 0 || recorded != row) clearSelection();
    recordRow(list, row);
}

void PresentationEditor::recordZoneRow(int row) {
    recordRow(ObjectList::Zones, row);
}

// Records one row and resets the other, so the two recorded rows do not both hold an index.
// checkRow relies on this to notice a change of list.
void PresentationEditor::recordRow(ObjectList list, int row) {
    if (list == ObjectList::Zones) {
        m_selection.zoneRow = row;
        m_selection.pointRow = -1;
    } else {
        m_selection.pointRow = row;
        m_selection.zoneRow = -1;
    }
}

// Ignores a row out of range. checkRow must run first, because it may call clearSelection, which
// would wipe the picture name, the trace and the highlight set below.
void PresentationEditor::selectZone(int row) {
    if (row < 0 || row >= m_project.Zones.size()) return;
    checkRow(ObjectList::Zones, row);
    m_currentZoneRow = row;
    m_selection.zoneSelected = true;
    m_selection.pictureFile = m_project.Zones[row].Picture;
    m_project.TraceX.clear();
    m_project.TraceY.clear();
    // The trace arrays belong to the project and then hold the vertices of the selected zone's
    // outline, until clearSelection empties them.
    SplitOutlineVertices(m_project.Zones[row].Outline, m_project.TraceX, m_project.TraceY);
    setHighlight({row, -1, false});
    showSelection();
}

void PresentationEditor::selectPoint(int row) {
    if (row < 0 || row >= m_project.Points.size()) return;
    checkRow(ObjectList::Points, row);
    m_currentPointRow = row;
    m_selection.pointSelected = true;
    const PresentationPoint& point = m_project.Points[row];
    // The coordinates are stored as text, and toInt gives 0 for text that is not a whole number. A
    // point whose two coordinates are both unreadable is therefore treated like one at the origin.
    m_selection.pointPosition = QPoint(point.X.toInt(), point.Y.toInt());
    // A point at the origin is taken but not shown as selected.
    if (m_selection.pointPosition.isNull()) {
        emit statesChanged();
        return;
    }
    setHighlight({-1, row, false});
    showSelection();
}

// Title and text apply to zones and points alike; outline, cut-out, media and merge need a zone.
// These flags later override part of commandStates.
void PresentationEditor::showSelection() {
    SelectionCommands& enabled = m_selection.enabled;
    enabled.title = enabled.text = true;
    const bool zone = m_selection.zoneSelected;
    enabled.outline = enabled.cutOut = enabled.media = enabled.merge = zone;
    emit statesChanged();
    emit modeTextChanged(modeText());
}

// Drops the selection but leaves the current and recorded rows alone: callers that remove an item
// reset those themselves.
void PresentationEditor::clearSelection() {
    m_selection.enabled = {};
    emit selectionCleared();
    // While a zone is being created the trace holds the outline in progress, which a change of
    // selection must not erase.
    if (!m_creatingZone) {
        m_project.TraceX.clear();
        m_project.TraceY.clear();
    }
    // One flag is lowered per call, the zone's before the point's.
    if (m_selection.zoneSelected)
        m_selection.zoneSelected = false;
    else
        m_selection.pointSelected = false;
    m_selection.pictureFile.clear();
    setHighlight({});
    emit statesChanged();
    emit modeTextChanged(modeText());
}

// Lights a zone without selecting it: the rows, the commands and the mode text do not change.
void PresentationEditor::showZoneHighlight(int zone) {
    setHighlight({zone, -1, false});
}

void PresentationEditor::showPointHighlight(int point) {
    setHighlight({-1, point, false});
}

bool PresentationEditor::removeZone(int row) {
    if (row < 0 || row >= m_project.Zones.size()) return false;
    // Cleared while the row still designates this zone; after the removal the same index would
    // mean the next zone, or none.
    clearSelection();
    m_project.Zones.removeAt(row);
    m_project.Saved = false;
    // No row is current after a removal, so a second delete command cannot hit the neighbour that
    // slid into this place.
    m_currentZoneRow = -1;
    m_selection.zoneRow = -1;
    refreshEditor();
    return true;
}

bool PresentationEditor::removePoint(int row) {
    if (row < 0 || row >= m_project.Points.size()) return false;
    clearSelection();
    m_project.Points.removeAt(row);
    m_project.Saved = false;
    m_currentPointRow = -1;
    m_selection.pointRow = -1;
    refreshEditor();
    return true;
}

// Moves the current zone by offset rows and returns false at the ends of the list. With 4 zones
// and row 1 current, an offset of 1 gives i = 1 and j = 2; from row 0 an offset of -1 gives j = -1
// and nothing changes.
bool PresentationEditor::moveZone(int offset) {
    const int count = m_project.Zones.size();
    const int i = m_currentZoneRow;
    const int j = i + offset;
    if (i < 0 || i >= count || j < 0 || j >= count) return false;
    m_project.Zones.move(i, j);
    // The selection goes with its zone.
    if (m_selection.zoneRow == i) m_selection.zoneRow = j;
    if (m_highlight.zone == i) m_highlight.zone = j;
    m_currentZoneRow = j;
    m_project.Saved = false;
    // The signals are sent one by one because refreshEditor would clear the highlight that has
    // just followed its zone.
    emit projectShown();
    emit canvasChanged();
    emit statesChanged();
    emit modeTextChanged(modeText());
    return true;
}

// Merges two outlines into the kept zone and returns that zone's new row, or -1 with nothing
// changed if an index is out of range or both are the same. Only the outline is combined: the kept
// zone's other fields stay, and those of the removed zone go with it.
int PresentationEditor::mergeZones(int kept, int removed) {
    const int count = m_project.Zones.size();
    if (kept < 0 || kept >= count || removed < 0 || removed >= count || kept == removed) return -1;
    clearSelection();
    PresentationZone& zone = m_project.Zones[kept];
    // Must precede the removal, which shifts the indexes and may leave the zone reference pointing
    // at something else.
    zone.Outline = MergeOutlines(zone.Outline, m_project.Zones[removed].Outline);
    m_project.Zones.removeAt(removed);
    // Removing an earlier row shifts the kept one up. Kept 3 and removed 1 gives row 2; kept 1 and
    // removed 3 stays at 1.
    const int row = removed < kept ? kept - 1 : kept;
    m_project.Saved = false;
    m_currentZoneRow = row;
    m_selection.zoneRow = -1;
    refreshEditor();
    return row;
}

void PresentationEditor::setCreatingZone(bool creating) {
    if (m_creatingZone == creating) return;
    m_creatingZone = creating;
    emit statesChanged();
    emit modeTextChanged(modeText());
}

void PresentationEditor::setHighlight(const CanvasHighlight& highlight) {
    m_highlight = highlight;
    emit canvasChanged();
}

// The first case that holds wins: tracing, then a selected zone, then a selected point. The rows
// are checked against the lists because a row can be -1 or outdated while the text is asked for.
QString PresentationEditor::modeText() const {
    if (m_creatingZone || m_project.ZoneTracing) return QStringLiteral("Traçage de zone");
    if (m_selection.zoneSelected && m_currentZoneRow >= 0 && m_currentZoneRow < m_project.Zones.size())
        return QStringLiteral("Modification de la zone : ") + m_project.Zones[m_currentZoneRow].Title;
    if (m_selection.pointSelected && m_currentPointRow >= 0 && m_currentPointRow < m_project.Points.size())
        return QStringLiteral("Modification du point : ") + m_project.Points[m_currentPointRow].Name;
    return QStringLiteral("Repérage de points");
}

// ---- Pointer and keys

void PresentationEditor::pointerMoved(QPointF position, Qt::MouseButtons buttons) {
    m_mouse = QPoint(RoundHalfEven(position.x()), RoundHalfEven(position.y()));
    emit pointerPixelChanged(m_mouse.x(), m_mouse.y());
    // The comparison is exact, so holding a second button stops the drag. movePoint gets the
    // unrounded position and refuses one too near the edge, which leaves the point at its last
    // accepted place.
    if (buttons == Qt::LeftButton && m_selection.pointSelected && m_ctrlDown)
        movePoint(position.x(), position.y());
}

void PresentationEditor::pointerReleased() {
    if (!m_selection.pointSelected || !m_ctrlDown) return;
    refreshEditor();
    // refreshEditor has just cleared the highlight; it is set again with false in place of the
    // true that movePoint passes during the move.
    setHighlight({-1, m_currentPointRow, false});
}

void PresentationEditor::canvasMousePress(QPointF position, Qt::MouseButton button,
                                          Qt::KeyboardModifiers modifiers) {
    if (m_tool) m_tool->mousePress(position, button, modifiers);
}

void PresentationEditor::canvasMouseMove(QPointF position, Qt::MouseButtons buttons,
                                         Qt::KeyboardModifiers modifiers) {
    // A tool that takes the move keeps it from dragging a point, but the pointer's pixel is still
    // published so that the coordinate display follows.
    if (m_tool && m_tool->mouseMove(position, buttons, modifiers)) {
        m_mouse = QPoint(RoundHalfEven(position.x()), RoundHalfEven(position.y()));
        emit pointerPixelChanged(m_mouse.x(), m_mouse.y());
        return;
    }
    pointerMoved(position, buttons);
}

void PresentationEditor::canvasMouseRelease(QPointF position, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers) {
    if (m_tool && m_tool->mouseRelease(position, button, modifiers)) return;
    pointerReleased();
}

void PresentationEditor::canvasDoubleClick(QPointF position, Qt::MouseButton button,
                                           Qt::KeyboardModifiers modifiers) {
    if (m_tool) m_tool->mouseDoubleClick(position, button, modifiers);
}

// False when there is no tool or the tool did not want the key, so that the caller can handle it
// otherwise.
bool PresentationEditor::canvasKeyPress(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    return m_tool && m_tool->keyPress(key, text, modifiers);
}

bool PresentationEditor::keyPressed(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Control) {
        m_ctrlDown = true;
        // So that the arrow keys move the point, not the list's row.
        emit canvasFocusRequested();
        return true;
    }
    // Arrow keys act only on a selected point with Ctrl held; otherwise false lets the key go on
    // to its usual use.
    if (!m_selection.pointSelected || !m_ctrlDown || m_currentPointRow < 0 ||
        m_currentPointRow >= m_project.Points.size())
        return false;
    const PresentationPoint& point = m_project.Points[m_currentPointRow];
    double x = point.X.toDouble();
    double y = point.Y.toDouble();
    switch (key) {
    case Qt::Key_Left:
        x -= 1;
        break;
    case Qt::Key_Right:
        x += 1;
        break;
    case Qt::Key_Up:
        y -= 1;
        break;
    case Qt::Key_Down:
        y += 1;
        break;
    default:
        return false;
    }
    // The result is ignored on purpose of the key, not of the move: an arrow pressed at the edge
    // still counts as handled and does not reach the list.
    movePoint(x, y);
    return true;
}

// Letting go of Ctrl ends the move: the lists are redrawn, the mark is lit again and the focus
// that keyPressed sent to the canvas goes back to the point list.
bool PresentationEditor::keyReleased(int key) {
    if (key != Qt::Key_Control) return false;
    m_ctrlDown = false;
    if (m_selection.pointSelected) {
        refreshEditor();
        setHighlight({-1, m_currentPointRow, false});
        emit pointListFocusRequested();
    }
    return true;
}

bool PresentationEditor::movePoint(double x, double y) {
    const int row = m_currentPointRow;
    if (!m_selection.pointSelected || row < 0 || row >= m_project.Points.size()) return false;
    const QSize size = pictureSize();
    // Keeps a margin of 2 pixels on each side, limits included: a picture of 100 by 80 accepts x
    // from 2 to 98 and y from 2 to 78. The test comes before the rounding, and a size of 0 by 0
    // refuses every position.
    if (x < 2 || x > size.width() - 2 || y < 2 || y > size.height() - 2) return false;
    PresentationPoint& point = m_project.Points[row];
    point.X = QString::number(RoundHalfEven(x));
    point.Y = QString::number(RoundHalfEven(y));
    // A moved point is a change like any other: closing must not lose it.
    m_project.Saved = false;
    setHighlight({-1, row, true});
    return true;
}

// ---- Canvas tools

void PresentationEditor::setCanvasTool(CanvasTool* tool) {
    // Null takes the tool away, and the canvas events then go straight to pointerMoved and
    // pointerReleased.
    m_tool = tool;
    emit canvasChanged();
}

void PresentationEditor::setCanvasOverlay(std::function<void(QPainter&)> painter) {
    m_overlay = std::move(painter);
    emit canvasChanged();
}

// The overlay is drawn after the tool and so lies on top. Each is wrapped in save and restore so
// that its pen, clip or transform does not leak into what is painted next.
void PresentationEditor::paintOverlays(QPainter& painter) const {
    if (m_tool) {
        painter.save();
        m_tool->paint(painter);
        painter.restore();
    }
    if (m_overlay) {
        painter.save();
        m_overlay(painter);
        painter.restore();
    }
}

// ---- Commands

void PresentationEditor::setCommandHandler(EditorCommand command, std::function<void()> handler) {
    // An empty function removes the entry rather than storing it: calling an empty std::function
    // throws, while run merely warns about a missing entry.
    if (handler)
        m_handlers[command] = std::move(handler);
    else
        m_handlers.erase(command);
}

bool PresentationEditor::hasCommandHandler(EditorCommand command) const {
    return m_handlers.count(command) > 0;
}

void PresentationEditor::run(EditorCommand command) {
    const auto found = m_handlers.find(command);
    if (found == m_handlers.end()) {
        // The window installs every command; a missing one is a wiring fault.
        qWarning("PresentationEditor: no handler for command %d", static_cast<int>(command));
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const std::function<void()> handler = found->second;
    handler();
}

EditorCommandStates PresentationEditor::commandStates() const {
    EditorStateInputs in;
    in.zoneCount = m_project.Zones.size();
    in.currentZoneRow = m_currentZoneRow;
    // The title is read only for a row that exists; otherwise it stays at its default.
    if (m_currentZoneRow >= 0 && m_currentZoneRow < in.zoneCount)
        in.currentZoneTitle = m_project.Zones[m_currentZoneRow].Title;
    in.zoneSelected = m_selection.zoneSelected;
    in.pointSelected = m_selection.pointSelected;
    in.creatingZone = m_creatingZone;
    in.workFolderSet = !m_project.strFolderName.isEmpty();
    in.workImageSet = !m_project.ImageFile.isEmpty();
    in.importEnabled = m_importEnabled;
    EditorCommandStates states = ComputeCommandStates(in);
    // What the selection enabled when it was made (a point at the origin is
    // selected without its commands).
    states.editTitle = m_selection.enabled.title;
    states.editText = m_selection.enabled.text;
    // showSelection sets the four zone flags together, so the cut-out flag can stand for all of
    // them.
    states.zoneCommands = m_selection.enabled.cutOut;
    return states;
}

int PresentationEditor::ask(const QString& question) const {
    return shell::ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                              frame());
}

// The selection is dropped even if the question is then cancelled. Returns false when the author
// cancels or the opening fails.
bool PresentationEditor::loadProject() {
    clearSelection();
    // Unsaved changes are offered a save before another project replaces them.
    if (!askToSaveChanges()) return false;
    const bool opened = OpenProject(m_project, m_io);
    if (opened) emit fitRequested();
    // What the project before held is free now.
    shell::GiveBackFreedMemory();
    return opened;
}

bool PresentationEditor::saveProject(int mode) {
    clearSelection();
    // The settings are checked before anything is asked or archived.
    if (!TestConditions(m_project)) return false;
    // Asked before the save: it says the project is saved only when the
    // save goes ahead without asking for a name, which may be cancelled.
    const QString first = SaveAsksForName(m_project, mode)
                              ? QStringLiteral("Votre projet va être enregistré.")
                              : QStringLiteral("Votre projet est enregistré.");
    // No full backup is made in a working folder that is not the project's
    // own: none is offered, so that "Oui" never meets a refusal.
    const bool archive =
        m_project.FileGate.ownWorkFolder() &&
        ask(first + kCrLf + kCrLf +
            QStringLiteral(
                "Souhaitez-vous conserver une sauvegarde complète de l'état actuel du projet ?")) ==
            shell::AnswerYes;
    // The backup question has already been answered, but the archive waits for this result: a
    // failed or cancelled save makes none, and a successful one is archived as just written.
    const SaveResult saved = SaveProject(m_project, mode, m_io);
    if (saved.outcome != SaveOutcome::Saved) return false;
    if (archive) {
        if (m_archiveMaker)
            m_archiveMaker();
        else
            qWarning("PresentationEditor: no archive maker installed");
    }
    return true;
}

void PresentationEditor::reinitialise() {
    clearSelection();
    // This question stands in for the offer to save: after "Oui" unsaved changes are lost, and any
    // other answer leaves the project as it was apart from the selection.
    if (ask(QStringLiteral("Souhaitez-vous tout effacer et reprendre à zéro ?")) != shell::AnswerYes) return;
    CT_Declarations::ResetProject(m_project);
    shell::GiveBackFreedMemory();
    shell::ShowMessage(QStringLiteral("Le projet a été réinitialisé avec les valeurs par défaut."),
                       shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, frame());
}

void PresentationEditor::refresh() {
    clearSelection();
    // The author's way to get back a picture not shown yet (an answer that
    // made its folder the project's own came after it was looked for).
    if (m_workImage.isNull() && !m_project.ImageFile.isEmpty()) workImageChanged();
    refreshEditor();
}

void PresentationEditor::createPage() {
    clearSelection();
    // The page is made from the picture held in memory, which is null if none could be loaded.
    CreateWebPage(m_project, m_workImage);
}

void PresentationEditor::convertMedia() {
    if (!m_convertMedia) {
        qWarning("PresentationEditor: no media conversion action installed");
        return;
    }
    m_convertMedia();
}

void PresentationEditor::exportZone() {
    const int row = m_currentZoneRow;
    if (row < 0 || row >= m_project.Zones.size()) return;
    // A copy, so what is written does not depend on the list staying unchanged while the dialog is
    // open.
    const PresentationZone zone = m_project.Zones[row];
    shell::AppState& state = shell::appState();
    QString start = !m_project.strFolderName.isEmpty() ? m_project.strFolderName : shell::DocumentsFolder();
    // The last used folder wins over the project's own when it is set and differs; the documents
    // folder serves when neither is known.
    if (!state.LastProjectFolder.isEmpty() && state.LastProjectFolder != m_project.strFolderName)
        start = state.LastProjectFolder;
    state.DialogStartFolder = start;
    if (!m_io.saveDialog) return;
    const QString path = m_io.saveDialog(start, QStringLiteral("vpz"),
                                         QStringLiteral("Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*"),
                                         shell::TitleWithMajor() + kZoneFileTitleSuffix, zone.Title,
                                         QStringLiteral(" [CT_Main_mnuExport_Click]"));
    // The dialog answers "0" when no file was chosen; nothing is written then. importZone tests
    // the same value.
    if (path == QLatin1String("0")) return;
    const shell::FileWriteResult written = CT_Declarations::WriteZoneFile(zone, path);
    if (!written.ok)
        shell::ShowMessage(written.error, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           frame());
}

void PresentationEditor::importZone() {
    const QString start =
        !m_project.strFolderName.isEmpty() ? m_project.strFolderName : shell::DocumentsFolder();
    shell::appState().DialogStartFolder = start;
    if (!m_io.openDialog) return;
    const QString path = m_io.openDialog(
        start, QStringLiteral("vpz"),
        QStringLiteral("Fichiers de zone (*.vpz)|*.vpz|Fichiers texte (*.txt)|*.txt|Tous (*.*)|*.*"),
        shell::TitleWithMajor() + kZoneFileTitleSuffix, QString());
    if (path == QLatin1String("0")) return;
    const CT_Declarations::ZoneImportResult imported = CT_Declarations::ImportZoneFile(m_project, path);
    // An empty message means there is nothing to report. The editor is refreshed after the message
    // in either case, so the lists match whatever the import left in the project.
    if (!imported.message.isEmpty())
        shell::ShowMessage(imported.message, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                           frame());
    refreshEditor();
}

} // namespace vellumo::presentation
