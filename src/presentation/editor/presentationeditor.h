#pragma once
// The presentation window's controller: everything the window decides that
// needs no widget. It shows the project through the window (signals), keeps
// the window-level state (current rows, the selection for modification,
// Ctrl held, the zone creation flags, the pointer), owns the work image the
// canvas paints, and runs the commands with their questions.
//
// Tools plug in here without touching the window:
// - a command handler per EditorCommand (setCommandHandler): the window
//   installs one for every command; a missing one only logs a warning;
// - a CanvasTool that receives the canvas's pointer and key events first and
//   paints its own overlay (zone tracing, point placement, outline editor);
// - an extra overlay painter (setCanvasOverlay);
// - the text editor of a zone or point text (setTextEditor).

#include "presentation/editor/canvasdrawing.h"
#include "presentation/editor/editorstate.h"
#include "presentation/editor/selection.h"
#include "presentation/project/presentationproject.h"
#include "presentation/project/projectio.h"
#include "shell/backupversions.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QPainter;

namespace vellumo::presentation {

// Every command of the presentation window (menus, toolbar, pop-ups).
enum class EditorCommand {
    Load,
    RestoreVersion,
    SaveInPlace, // "Sauvegarder le projet" and the toolbar's save
    SaveAs,
    ExportZone,
    ImportZone,
    ConvertMedia,
    ExportRtf,
    Reinitialise,
    Preferences,
    Quit,
    Parameters,
    CreateZone,
    CancelOperation,
    EditTitle,
    EditText,
    CutOut,
    EditOutline,
    AttachMedia,
    MergeZones,
    CreatePage,
    Refresh,
    FitToPicture,
    Documentation,
    Introduction,
    ZoneUp,
    ZoneDown,
    DeletePoint,
    DeleteZone,
};

// A tool working on the canvas. Positions are picture pixels (unrounded).
// A handler returns true when it took the event; the editor's own handling
// then does not run.
class CanvasTool {
public:
    virtual ~CanvasTool() = default;
    virtual bool mousePress(QPointF, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    virtual bool mouseMove(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) { return false; }
    virtual bool mouseRelease(QPointF, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    virtual bool mouseDoubleClick(QPointF, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    virtual bool keyPress(int, const QString&, Qt::KeyboardModifiers) { return false; }
    // Drawn over the project's drawings, in picture pixels.
    virtual void paint(QPainter&) {}
};

class PresentationEditor : public QObject, public PresentationEditorView {
    Q_OBJECT
public:
    explicit PresentationEditor(PresentationProject& project, QObject* parent = nullptr);
    ~PresentationEditor() override;

    PresentationProject& project() { return m_project; }
    const PresentationProject& project() const { return m_project; }

    // ---- Window side
    // The window's frame, for centring messages.
    void setFrameQuery(std::function<QRect()> query) { m_frameQuery = std::move(query); }
    // Dialogs, clock and program folder of the project operations.
    void setProjectIoServices(ProjectIoServices services) { m_io = std::move(services); }
    ProjectIoServices& projectIoServices() { return m_io; }

    // The opening of the window: module set, empty project, the start-up
    // project when there is one, then the wait list.
    void openWindow();
    // The closing question. True when the window may close: the project is
    // saved, the author said "Non", or the save asked for went through.
    bool closeRequested();

    // ---- Work image (the canvas's picture)
    const QImage& workImage() const { return m_workImage; }
    // The opening hint goes once the page parameters have given a picture.
    void hideHint() { emit hintHidden(); }
    void setWorkImage(const QImage& image);
    QSize pictureSize() const { return m_workImage.isNull() ? QSize(0, 0) : m_workImage.size(); }
    // Runs the work image preparation from source, a picture the project
    // names, read from the file gate opened; the window replaces it with one
    // that shows its waiting panel. Returns whether the work image was
    // written.
    using WorkImageRunner =
        std::function<bool(const shell::ProjectFileGate& gate, const QString& source, const QString& target)>;
    void setWorkImageRunner(WorkImageRunner runner) { m_workImageRunner = std::move(runner); }

    // ---- Lists and selection (the lists' events are ListCommands')
    int currentZoneRow() const { return m_currentZoneRow; }
    int currentPointRow() const { return m_currentPointRow; }
    // A new current row ends a selection made on another row, so that no
    // command acts on one zone or point with what was read from another.
    void setCurrentZoneRow(int row);
    void setCurrentPointRow(int row);
    const Selection& selection() const { return m_selection; }
    bool zoneSelected() const { return m_selection.zoneSelected; }
    bool pointSelected() const { return m_selection.pointSelected; }
    // The row check of a list: a selection made elsewhere ends, and the row
    // is recorded as the one last acted on.
    void checkRow(ObjectList list, int row);
    // Records the row of the zone list without the check (its keys).
    void recordZoneRow(int row);
    // Selects the zone or point of row for modification (a double click or
    // Enter in its list).
    void selectZone(int row);
    void selectPoint(int row);
    void clearSelection();
    // The highlight while a list row is pressed (none: -1).
    void showZoneHighlight(int zone);
    void showPointHighlight(int point);

    // ---- Table changes made through the lists. Each one marks the project
    // changed and ends the selection where the rows shift.
    // Removes a zone or a point; the later ones move up one place.
    bool removeZone(int row);
    bool removePoint(int row);
    // Swaps the current zone with its neighbour (offset -1 or +1); the moved
    // zone stays the current row and keeps its selection.
    bool moveZone(int offset);
    // Gives zone kept the joined outline of both zones and removes zone
    // removed; kept's row afterwards, -1 when nothing was done.
    int mergeZones(int kept, int removed);

    // ---- Zone creation flags (set by the tracing tool)
    bool creatingZone() const { return m_creatingZone; }
    void setCreatingZone(bool creating);
    bool importEnabled() const { return m_importEnabled; }

    // ---- Pointer and keys
    bool ctrlDown() const { return m_ctrlDown; }
    QPoint mousePixel() const { return m_mouse; }
    // Status panel 8.
    QString modeText() const;
    CanvasHighlight highlight() const { return m_highlight; }
    // The pointer over the canvas, in picture pixels.
    void pointerMoved(QPointF position, Qt::MouseButtons buttons);
    void pointerReleased();
    // The canvas's events: the tool first, then the editor's own handling.
    void canvasMousePress(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void canvasMouseMove(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void canvasMouseRelease(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void canvasDoubleClick(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool canvasKeyPress(int key, const QString& text, Qt::KeyboardModifiers modifiers);
    // Window-level keys (seen before the controls). True when consumed.
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers);
    bool keyReleased(int key);
    // Moves the selected point to (x, y) when it stays 2 pixels inside the
    // picture; false, and nothing changed, otherwise.
    bool movePoint(double x, double y);

    // ---- Canvas tools
    void setCanvasTool(CanvasTool* tool);
    CanvasTool* canvasTool() const { return m_tool; }
    void setCanvasOverlay(std::function<void(QPainter&)> painter);
    // Paints the tool's and the extra overlay (the canvas calls it last).
    void paintOverlays(QPainter& painter) const;
    // Asks the canvas to repaint (for tools that change their overlay).
    void updateCanvas() { emit canvasChanged(); }
    // Scrolls the canvas so that a part of the picture (picture pixels) shows.
    void bringIntoView(const QRect& area) { emit bringIntoViewRequested(area); }

    // ---- Text editor of a zone or point text: returns the new RTF, or
    // nothing when cancelled.
    using TextEditor = std::function<std::optional<QString>(const QString& itemName, const QString& rtf)>;
    void setTextEditor(TextEditor editor) { m_textEditor = std::move(editor); }
    const TextEditor& textEditor() const { return m_textEditor; }

    // ---- Commands
    void setCommandHandler(EditorCommand command, std::function<void()> handler);
    bool hasCommandHandler(EditorCommand command) const;
    void run(EditorCommand command);
    EditorCommandStates commandStates() const;
    // "Convertir fichiers média en attente": the window hands it to the media
    // tools, which hold the whole decision.
    void setConvertMediaAction(std::function<void()> action) { m_convertMedia = std::move(action); }
    // The zone media command: the window opens the media picker for the
    // zone row; it runs only while a zone is selected.
    void setAttachMediaAction(std::function<void(int row)> action) { m_attachMedia = std::move(action); }
    // Makes the full archive of the project (asked for with a save); returns
    // whether it was made.
    void setArchiveMaker(std::function<bool()> maker) { m_archiveMaker = std::move(maker); }

    // The built-in commands, also callable directly.
    bool loadProject();   // asks about unsaved changes first
    void reopenProject(); // the project file again, after a restore
    // The project as the restore window sees it: a version replaces it only
    // after unsaved changes were offered a save.
    shell::RestoreModule restoreModule();
    bool saveProject(int mode); // the save as the commands run it, with its question
    void reinitialise();
    void refresh();
    void createPage();
    void convertMedia();
    void exportZone();
    void importZone();

    // ---- PresentationEditorView
    void clearEditorView() override;
    void refreshEditor() override;
    QRect editorFrame() const override;
    void layoutEditor() override;
    void pageConditionsChecked(int missing) override;
    void workImageChanged() override;
    void workImageMade(const QImage& image) override;
    bool rebuildWorkImage() override;
    void projectFileChanged(const QString& path) override;

signals:
    // The selection ended: what hangs on it (the merge panel) closes.
    void selectionCleared();
    // The project was redrawn: lists, caption and canvas follow.
    void projectShown();
    // The page parameters were brought up to date (not while a point is
    // selected): the parameters dialog rewrites its controls from them.
    void pageParametersRefreshed();
    void canvasChanged();
    void bringIntoViewRequested(const QRect& area);
    void statesChanged();
    void captionChanged(const QString& caption);
    void modeTextChanged(const QString& text);
    void pointerPixelChanged(int x, int y);
    // A page setting is missing: point to its tab and blink its marker.
    void pageConditionMissing(int condition);
    void hintHidden();
    void layoutRequested();
    void fitRequested();
    // The point list takes the focus back (Ctrl released on a selected point).
    void pointListFocusRequested();
    void canvasFocusRequested();

private:
    QRect frame() const { return m_frameQuery ? m_frameQuery() : QRect(); }
    int ask(const QString& question) const;
    bool askToSaveChanges(); // false: the author cancelled or the save failed
    void setHighlight(const CanvasHighlight& highlight);
    void setImportEnabled(bool enabled);
    void installBuiltInCommands();
    void showSelection();
    void recordRow(ObjectList list, int row);

    PresentationProject& m_project;
    ProjectIoServices m_io;
    std::function<QRect()> m_frameQuery;
    WorkImageRunner m_workImageRunner;
    QImage m_workImage;

    int m_currentZoneRow = -1;
    int m_currentPointRow = -1;
    Selection m_selection;
    bool m_creatingZone = false;
    bool m_importEnabled = false;
    bool m_ctrlDown = false;
    QPoint m_mouse;
    CanvasHighlight m_highlight;

    CanvasTool* m_tool = nullptr;
    std::function<void(QPainter&)> m_overlay;
    TextEditor m_textEditor;
    std::map<EditorCommand, std::function<void()>> m_handlers;
    std::function<void()> m_convertMedia;
    std::function<void(int row)> m_attachMedia;
    std::function<bool()> m_archiveMaker;
};

} // namespace vellumo::presentation
