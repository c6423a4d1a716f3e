#pragma once
// What the placement window decides, without a widget: the places of the
// movable objects while the window is open, the selections, the gestures of
// the canvas, the keys and the pads, the label band, the three displays, the
// option boxes, validation and the fixed-object commands. The window feeds
// it events and paints what it holds. Fixed objects are written into the
// project at once; places only at validation.

#include "exercise/placement/fixedobjects.h"
#include "exercise/placement/placebounds.h"
#include "exercise/project/exerciseproject.h"
#include "media/mediaattach.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace vellumo::exercise::placement {

enum class Display { Objects, Contours, Places };
// The place outline drawn over the canvas until its next repaint.
enum class Highlight { None, List, Keyboard };

// The label band under the tool bar.
struct PlaceLabels {
    QString status = QStringLiteral("Aucun objet sélectionné.");
    QString name;
    bool nameShown = false;
    bool valuesShown = false;
    QString left, top, right, bottom;
    bool intruderShown = false;
    bool warningShown = false;
};

QString IntruderNote();
QString TooSmallQuestion();
QString DeletePlaceQuestion();
QString DeleteFixedQuestion();
QString PlacementHelpText();
QString KeepPlacesQuestion();

// What closing the window without "Valider" comes to.
enum class Leaving { Stay, Drop, Validated };

class PlacementSession {
public:
    // objectSizes: the pixel size of each movable object's picture (empty
    // when it cannot be measured), in table order.
    PlacementSession(ExerciseProject& project, QSize canvas, std::vector<QSize> objectSizes);

    ExerciseProject& project() { return m_project; }
    QSize canvas() const { return m_canvas; }
    // Frame the questions centre on.
    std::function<QRect()> frame;
    // Runs before a question about what was just drawn opens, so the window
    // shows the new state behind it.
    std::function<void()> beforeQuestion;

    // ---- State the window shows
    const PlaceTable& places() const { return m_places; }
    const QStringList& objectNames() const { return m_names; }
    const QStringList& fixedRows() const { return m_fixedRows; }
    int selectedObject() const { return m_object; }
    int selectedFixed() const { return m_fixed; }
    bool display(Display d) const { return m_display[static_cast<int>(d)]; }
    bool checkVerif() const { return m_checkVerif; }
    bool checkPlacement() const { return m_checkPlacement; }
    const PlaceLabels& labels() const { return m_labels; }
    // Movable object i's picture on the canvas (hidden when not shown).
    QRectF objectRect(int i) const;
    bool objectShown(int i) const { return m_shown[static_cast<std::size_t>(i)]; }
    // Its contour frame.
    QRectF frameRect(int i) const { return m_frames[static_cast<std::size_t>(i)]; }
    bool frameShown(int i) const { return m_frameShown[static_cast<std::size_t>(i)]; }
    // The place box of row i when all four edges read as numbers.
    std::optional<QRectF> placeBox(int i) const;
    bool dragging() const { return m_dragging; }
    QRectF band() const { return m_band; }
    Highlight highlight() const { return m_highlight; }
    // Where fixed object f lies on the canvas, measured as the canvas shows it.
    QRectF fixedBox(int f) const;
    // The fixed object whose frame shows (-1 for none).
    int framedFixed() const { return m_framedFixed; }
    // Move pad enabled, resize pad enabled.
    bool movePadEnabled() const { return m_object >= 0 || m_fixed >= 0; }
    bool resizePadEnabled() const { return m_object >= 0; }
    bool addCommandsEnabled() const { return !m_project.FixedObjects.isFull(); }

    // ---- Lists
    void pressObjectList(int row);
    void releaseObjectList();
    void spaceInObjectList();
    void keyUpInObjectList(int key);
    void pressFixedList(int row);
    void releaseFixedList();
    void clearSelections();
    // Selections made other than by a press in a list (a new row selected,
    // rows chosen by code): both may then be set, and gestures act on both.
    void setSelection(int object, int fixed);

    // ---- Canvas (canvas pixels; left: the left button alone)
    void pressCanvas(QPointF at, bool left);
    void moveCanvas(QPointF at, bool leftOnly);
    void releaseCanvas(QPointF at, bool left);

    // ---- Keys of the window (Qt key codes); every key is taken.
    void keyDown(int key, bool shift, bool ctrl);
    void keyUp(int key);
    bool ctrlDown() const { return m_ctrlDown; }

    // ---- Pads: move 0 down, 1 left, 2 right, 3 up; resize 0 narrower,
    // 1 wider, 2 lower, 3 higher.
    void padMove(int index);
    void padResize(int index);

    // ---- Displays and options
    void toggleDisplay(Display d);
    void setCheckVerif(bool ticked);
    void setCheckPlacement(bool ticked) { m_checkPlacement = ticked; }
    void showHelp();

    // Writes the places, the check and contour options and refreshes the
    // exercise editor.
    void validate();
    // Places or the contour option differ from what validation last wrote.
    bool placesChanged() const;
    // The close box or Escape: unchanged places close at once; changed ones
    // are dropped only after the question ("Oui" validates them, "Annuler"
    // keeps the window open).
    Leaving leave();

    // ---- Fixed objects (written into the project at once). Each returns
    // the new row, selected, or -1 when nothing was added.
    int addFixedText(const QString& record);
    void replaceFixedText(int row, const QString& record);
    // Stores what the media picker validated for a new fixed player: chosen
    // is the source path, result what the attach copied.
    int addFixedMedia(const QString& chosen, const media::AttachResult& result);
    // Copies, prepares and shows a chosen picture; refusals are told.
    int addFixedPicture(const QString& chosenPath);
    // The Delete question for the selected fixed object.
    void deleteFixed();

private:
    PlaceTexts& row(int i) { return m_places[static_cast<std::size_t>(i)]; }
    void drawPlaces() { m_highlight = Highlight::None; }
    void showMobileObjects();
    void showContours();
    void showSelectedPlace(bool ask);
    void deletePlace();
    void movePlace(int dx, int dy);
    void resizePlace(int dw, int dh);
    void moveFixed(int dx, int dy);
    // Names the selected fixed object in the label band when no movable
    // object is selected with it.
    void describeFixed();
    int appendFixed(const FixedObject& object, const QString& listRow);
    void placeNewFixed(int f);
    // Where movable object i's picture shows centred in its place.
    QPointF centredInPlace(int i) const;

    ExerciseProject& m_project;
    QSize m_canvas;
    std::vector<QSize> m_sizes;
    PlaceTable m_places;
    std::pair<QString, QString> m_storedPlaces; // as validation would write them at opening
    QStringList m_names;
    QStringList m_fixedRows;
    int m_object = -1;
    int m_fixed = -1;
    int m_framedFixed = -1;
    std::array<bool, 3> m_display{true, true, true};
    bool m_checkVerif = false;
    bool m_checkPlacement = false;
    PlaceLabels m_labels;
    std::array<QPointF, kMaxObjects> m_positions{};
    std::array<bool, kMaxObjects> m_shown{};
    std::array<QRectF, kMaxObjects> m_frames{};
    std::array<bool, kMaxObjects> m_frameShown{};
    std::array<double, 4> m_placeRect{}; // left, top, right, bottom shown
    bool m_dragging = false;
    QPointF m_dragStart;
    QRectF m_band;
    bool m_ctrlDown = false;
    Highlight m_highlight = Highlight::None;
};

} // namespace vellumo::exercise::placement
