#pragma once
// The cut-out editor without its window: the working picture the tools read
// and the display picture the author sees and saves, the keep/erase and
// contiguous/colour modes, the tolerance, the chosen colour, the eraser, the
// undo levels, the running flag of a tool and the zone picture files. The
// window forwards its pointer, keys and commands here and paints what this
// holds; tests drive it with the message seam scripted.

#include "presentation/zonetools/cutoutfiles.h"
#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"
#include "shell/filegate.h"
#include "shell/heldchoice.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace vellumo::presentation::zonetools {

// What outlives one opening of the editor (for the rest of the run).
struct CutoutSharedState {
    int CutOutTolerance = 0;           // 0 until the first opening sets 30
    QRgb ChosenColour = qRgb(0, 0, 0); // kept with its components by QRgb
    int EraserShape = 0;               // 0 circle, 1 square
    int EraserSize = 1;                // 1..100, taken from the slider at each opening
    double LoupeX = 0;                 // magnifier centre, picture pixels x display scale
    int LoupeY = 0;
};
CutoutSharedState& cutoutShared();

// Runs act on owner's thread (never once owner is gone) after the events
// already waiting and the paints they ask for: work that can wait is kept
// from delaying what the author is about to see.
void RunAfterPaints(QObject* owner, std::function<void()> act);

// What the opener hands to the editor.
struct CutoutOpening {
    QString workFolder;  // the presentation's working folder
    QString title;       // the zone title, base of every file name
    QString pictureFile; // the zone's current picture file name ("" = none)
    QImage reference;    // the presentation's reference picture
    QPolygon outline;    // the zone's outline vertices ("" = none traced yet)
    bool cutOutFirst = false;
    int eraserSlider = 5;
    // The gate of the presentation: its zone picture is read only from the
    // file the gate opened, and nothing is written in a working folder that
    // is not the project's own. Without one, nothing of the working folder
    // is read nor written.
    const shell::ProjectFileGate* gate = nullptr;
};

// What ShowCutoutMode last showed; it stays while the eraser is on.
struct CutoutModeDisplay {
    int modeButtonPicture = 36; // picture of the switch: the mode a click goes to
    QString modeButtonTip;
    int panel2Picture = 10; // current keep/erase mode
    QString panel2Tip;
    bool keepIndicator = true; // cmdConserve shown, else cmdSupprime
    int panel4Picture = 37;    // contiguous 37, colour 38
    QString panel4Tip;
    QString contiguousTip;
};

enum class CutoutCursor { Cross, Pipette, Eraser, Arrow };

// Enabled states of the window's commands, from the session alone.
struct CutoutCommands {
    bool undo = false;
    bool stop = false;     // the toolbar's stop button: while a tool runs
    bool stopEntry = true; // the menu entry: always; idle, it resets the progress bar
    bool goButton = false;
    bool go = true; // the menu entry "Lancer le détourage"
    bool polygon = false;
    bool contiguousBox = true;
    bool tolerance = true;
    bool colour = true;
    bool editing = true; // files, modes, eraser: everything a run must not change under it
};

class CutoutSession : public QObject {
    Q_OBJECT
public:
    // The opening: reads the zone picture through its work copy or starts
    // from the reference picture, and sets modes and tolerance.
    explicit CutoutSession(const CutoutOpening& opening, QObject* parent = nullptr);
    // Stops a running tool and waits for it.
    ~CutoutSession() override;

    // Pictures (null while a tool runs: its worker holds them).
    const QImage& display() const { return m_pictures.shown(); }
    const QImage& working() const { return m_pictures.working; }
    // The shape of the transparency preview: which pixels were black at
    // the last reshaping; they show the checkerboard (empty while a cut-out
    // runs that shapes it).
    const CutoutShape& previewShape() const { return m_shape; }
    // The preview shows the checkerboard at this pixel (or it lies outside
    // the picture): a click there neither picks a colour nor fills.
    bool showsCheckerboard(QPoint pixel) const;
    QSize pictureSize() const { return m_size; }
    const ZonePicturePaths* paths() const { return m_paths ? &*m_paths : nullptr; }

    // Modes and tolerance.
    bool keepMode() const { return m_keep; }
    bool contiguousMode() const { return m_contiguous; }
    bool eraserMode() const { return m_eraser; }
    bool transparencyActive() const { return m_transparency; }
    void switchKeepErase();      // refused while the eraser is on
    void setContiguous(bool on); // menu entry and check box
    void setEraserMode(bool on);
    void setTransparencyActive(bool on);
    int tolerance() const;
    int sliderPercent() const { return m_sliderPercent; }
    void setSliderPercent(int percent);
    void setToleranceText(const QString& text);
    QString actionCaption(bool keepEntry) const; // "Conserver le secteur", ...
    const CutoutModeDisplay& modeDisplay() const { return m_modeDisplay; }
    QString hintText() const;
    CutoutCursor cursor() const;

    // Colour.
    QRgb chosenColour() const;
    int colourPickState() const { return m_colourPickState; }
    // The colour dialog's answer: a cancel (nothing) changes nothing.
    void colourChosen(std::optional<QRgb> colour);

    // Pointer on the surface, in picture pixels.
    void press(Qt::MouseButton button, QPointF pos);
    void move(QPointF pos, Qt::MouseButtons held);
    void release(Qt::MouseButton button, QPointF pos);

    // The keyboard's virtual pointer: arrows move it one pixel, F6 clicks.
    QPoint virtualCursor() const { return m_cursor; }
    void moveVirtualCursor(int dx, int dy);
    void clickAtVirtualCursor();
    // The eraser outline position, visible while the pointer is down or moves in eraser mode.
    bool eraserCursorVisible() const { return m_eraserCursorVisible; }

    // Commands.
    bool save();         // false when the picture could not be written
    void reinitialise(); // back to the reference picture
    bool loadPicture(const QString& path);
    void undo();
    void stop();
    void go();            // colour cut-out
    void polygonCutout(); // along the zone's outline
    // The leave questions; true when the editor may close. Stops a running
    // tool and waits for it when it does.
    bool leave();

    // Running tool. Input that comes while a tool runs (pointer, keys,
    // commands; all but Stop and Annuler) waits, in order, and is honoured
    // when the tool ends, as if it had come then; of moves in a row that
    // cannot draw only the newest waits. Annuler takes back the newest step
    // asked for at once: the running one, which is told to stop and whose
    // result is dropped (the picture shown is still the one before it), or
    // the one the newest waiting input starts, which never runs. Stop stops
    // the running tool at once, unless an Annuler waits that may be meant
    // for it: then it waits its turn too.
    bool running() const { return m_running; }
    int progress() const { return m_progress; } // 0..1000
    // Waits for the running tool and for the tools the input that waited
    // for it starts in turn (closing: only for the running one).
    void waitForTool();

    CutoutCommands commands() const;
    int undoLevels() const { return m_undo.levels(); }
    const CutoutUndoStack& undoStack() const { return m_undo; }
    // Regions kept by keep-mode fills since the working picture last
    // changed, one byte per pixel; empty when none.
    const QByteArray& keepMask() const { return m_pictures.keepMask; }
    bool saved() const { return m_saved; }
    bool creationCancelled() const { return m_creationCancelled; }
    QString pictureFile() const { return m_pictureFile; }

    // The window's frame, for centring the questions.
    void setFrame(const QRect& frame) { m_frame = frame; }

signals:
    void displayChanged(const QRect& dirty); // empty rectangle: the whole picture
    void stateChanged();                     // modes, commands, progress, colour
    void pointerMoved();                     // the pointer, the eraser outline, the magnifier's centre
    void closeRequested();                   // "Oui" to the question after a save

private:
    void showCutoutMode();
    // Reshapes the preview (unless the tool that changed the picture shaped
    // it) and tells the surface.
    void pictureChanged(const QRegion& area, bool shaped = false);
    void reshapeAll();
    // Writes a level's old pixels back; true when the preview took its
    // shape from each span given back (else it must be taken anew).
    bool takeBack(CutoutLevel& level);
    void pickColour(QRgb colour);
    void stamp(QPointF pos);
    void eraseFill(QPoint seed);
    void keepFill(QPoint seed);
    // The black display the first keep fill starts, made once the window
    // has painted at the opening, while a click would keep a region, and
    // after a step, once the author has kept a region (it became the
    // working picture), so that the fill costs little more than its own
    // work. It stays through the changes of mode, and an undo that takes
    // back the first keep fill keeps its display and mask for the next one,
    // which blackens only the regions they hold: after an undo or a change
    // of mode no picture is made. Until a region is kept, a mode in which a
    // click keeps nothing, or the first other step, gives it back (an author
    // who only erases, cuts out or uses the eraser holds no second picture
    // for it); a keep fill that finds none makes its own.
    bool clickKeeps() const;
    void makeKeepBlankSoon();
    void keepReplacedShown(CutoutLevel::ReplacedShown& replaced);
    void dropUnusedBlank();
    void blankFollowsMode();

    // A tool that reads or writes the whole picture runs on a worker, which
    // owns the pictures and the tool's undo level until it ends, and the
    // preview's shape when the tool shapes it (shapesPreview: a cut-out); it
    // keeps the old bytes in the level as it writes and returns false when
    // stopped. Its end is handled here, on the window's thread.
    using Job = std::function<bool(CutoutPictures&, CutoutLevel&, const CutoutRun&)>;
    void runTool(CutoutLevel level, Job job, bool shapesPreview = false);
    void toolFinished();
    void interruptCutout();
    struct WaitingInput {
        std::function<void()> act; // empty: Annuler
        // An Annuler came right after it: the step it starts is taken back
        // before it runs; if it starts none, the Annuler acts after it.
        bool takenBack = false;
        enum Kind : quint8 { Other, Move, Press } kind = Other;
    };
    // While a tool runs, keeps act for its end and returns true.
    bool later(std::function<void()> act, WaitingInput::Kind kind = WaitingInput::Other);
    void honourWaitingInput();
    // An Annuler came for the step about to start, which then never runs:
    // true, and the session is as if it had run and been taken back (where
    // the preview must hear of it, false: it runs, and is dropped when it
    // ends). Each step asks before it changes anything.
    bool stepTakenBack();
    // A change of the picture would change the preview's state: it is off
    // and up to date, or on and out of date.
    bool previewHearsOfChanges() const;
    // The picture chosen, held since the choice, loaded once no tool runs.
    bool loadHeldPicture(const shell::HeldChoice& choice);

    const shell::ProjectFileGate* m_gate = nullptr;
    std::optional<ZonePicturePaths> m_paths;
    QString m_pictureFile;
    QImage m_reference;
    QPolygon m_outline;
    bool m_polygonAllowed = false;

    CutoutPictures m_pictures;
    // Of the picture's size, or null: black but where m_blankMask is set
    // (a mask of the same size, or empty: all black), which the next first
    // keep fill makes black and clear before it starts.
    QImage m_blankDisplay;
    QByteArray m_blankMask;
    bool m_blankUsed = false; // a keep fill has run
    QSize m_size;
    CutoutShape m_shape;
    bool m_shapeStale = false; // the picture changed while the preview was off
    bool m_stroking = false;   // an eraser stroke is under way
    QRegion m_strokeArea;      // the stroke's stamps
    CutoutUndoStack m_undo;
    bool m_undoEnabled = false;

    bool m_keep = true;
    bool m_contiguous = true;
    bool m_eraser = false;
    bool m_transparency = true;
    int m_sliderPercent = 12;
    int m_colourPickState = 1;
    CutoutModeDisplay m_modeDisplay;

    QPoint m_cursor;
    bool m_eraserCursorVisible = false;

    bool m_saved = false;
    bool m_creationCancelled = false;
    QRect m_frame;
    QString m_foreignWorkFolder; // not the project's own: nothing is saved there

    bool m_running = false;
    int m_progress = 0;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_workerProgress{0};
    struct ToolRun;
    std::unique_ptr<ToolRun> m_run;
    // The run on the tool's worker ended, until toolFinished takes it.
    std::future<void> m_workerEnded;
    quint64 m_runId = 0;
    std::deque<WaitingInput> m_waiting; // came while the tool ran, oldest first
    bool m_takeBackNextStep = false;    // while a waiting input taken back is honoured
    bool m_runTakenBack = false;        // the step about to run is taken back when it ends
    bool m_closing = false;
};

} // namespace vellumo::presentation::zonetools
