#pragma once
// Zone tracing and point placement on the presentation canvas: the zone
// creation command with its questions, the vertices clicked or keyed in, the
// validation that names the zone, gets its text, its picture and (cut out
// first) its outline, and the creation of a point at the pointer.
//
// The keys act at a virtual cursor drawn on the canvas: it follows the real
// pointer and the arrow keys move it with the last vertex, so no system
// pointer is ever warped. The cut-out and outline editors are reached through
// seams the window fills; without them the creation goes on without a
// picture.

#include "presentation/editor/presentationeditor.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::presentation {

// The outline text of a traced zone: "x0,y0,x1,y1,...,xn,yn,x0,y0"; with no
// vertex it is ",".
QString BuildZoneOutline(const QStringList& xs, const QStringList& ys);

// Why a typed zone name cannot be taken ("" when it can): empty, not usable as
// a file name, the reference picture's name, or the name of another zone (the
// part before the first "." counts for both). Zone `self`, being renamed,
// does not count as another zone.
QString ZoneNameError(const PresentationProject& project, const QString& name, int self = -1);

// What the cut-out editor left after a creation.
struct ZonePictureOutcome {
    bool creationCancelled = false; // left without a picture, the author agreeing
    QString pictureFile;
};

struct ZoneCreationSeams {
    // The cut-out editor on zone `zone`, modal.
    std::function<ZonePictureOutcome(int zone, bool cutOutFirst)> editZonePicture;
    // The outline editor on zone `zone`, modal.
    std::function<void(int zone)> editOutline;
};

class ZoneCreation : public CanvasTool {
public:
    // Installs itself as the editor's canvas tool and as the handler of the
    // creation and cancel commands.
    explicit ZoneCreation(PresentationEditor& editor);
    ~ZoneCreation() override;

    void setSeams(ZoneCreationSeams seams) { m_seams = std::move(seams); }

    bool tracing() const { return m_tracing; }
    bool cutOutFirst() const { return m_cutOutFirst; }
    // Where the keys act, in picture pixels.
    QPoint cursor() const { return m_cursor; }
    bool cursorShown() const { return m_cursorShown; }

    // The commands.
    void createCommand(); // "Créer une zone réactive" / "Valider la création de la zone"
    void startTracing();
    bool cancelCreation(); // asks first; true when the creation was dropped
    void finishCreation();
    void clickAt(QPoint pixel); // a canvas click: a vertex while tracing
    void createPointAt(QPoint pixel);

    // CanvasTool
    bool mouseMove(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    bool mouseRelease(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool keyPress(int key, const QString& text, Qt::KeyboardModifiers modifiers) override;
    void paint(QPainter& painter) override;

private:
    int ask(const QString& question) const;
    void notice(const QString& text) const;
    bool conditionsMet();
    void backToIdle();
    QString askName(bool zone);

    PresentationEditor& m_editor;
    PresentationProject& m_project;
    ZoneCreationSeams m_seams;
    bool m_tracing = false;
    bool m_cutOutFirst = false;
    bool m_skipNextRelease = false;
    QPoint m_cursor;
    bool m_cursorShown = false;
};

} // namespace vellumo::presentation
