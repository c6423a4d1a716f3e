#pragma once
// What the outline editor reads from and writes to the presentation: the
// canvas lists (the vertices of the zone being traced), the zone's stored
// outline, the zone picture the automatic tracer works on, and the drawing
// of the edited outline on the presentation canvas.

#include "presentation/project/presentationproject.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace vellumo::presentation::zonetools {

// The presentation canvas as the outline editor sees it. Overlays are
// painted over the clean reference picture, in picture pixels.
class OutlineCanvas {
public:
    using Overlay = std::function<void(QPainter&)>;
    virtual ~OutlineCanvas() = default;
    // From now on the canvas shows only the reference picture and this
    // overlay (an empty one: the canvas's own drawing again), and repaints.
    virtual void setOutlineOverlay(Overlay overlay) = 0;
    // Size in pixels of the picture on the canvas; the bounds of the moves.
    virtual QSize outlinePictureSize() const = 0;
    // Scrolls the canvas so that this part of the picture shows: the author
    // cannot scroll it while the editor is open.
    virtual void bringIntoView(const QRect& area) = 0;
};

// Fills the canvas lists (TraceX, TraceY) with the vertices of a zone's
// stored outline, the closing pair dropped and empty items skipped. False,
// with empty lists, when the outline cannot be read that way.
bool LoadOutlineIntoTrace(PresentationProject& project, int zone);

// What the outline editor says when it cannot open a zone's outline.
QString UnreadableOutlineMessage(const QString& outline);

// The vertices of the canvas lists; rows that are not coordinates are left
// out.
std::vector<QPoint> TraceVertices(const PresentationProject& project);

// Writes an edited outline back: compares it with the canvas lists (another
// count, or any row that differs or cannot be read, is a change), rewrites
// the lists and stores the outline text in the zone when the zone exists.
// Returns whether the outline changed.
bool StoreEditedOutline(PresentationProject& project, int zone, const std::vector<QPoint>& vertices);

// The picture the tracer works on: the zone's stored picture name, or the
// title + ".png" for a zone that has none yet, in the working folder's img
// folder. "" when that file does not exist.
QString ZonePicturePath(const PresentationProject& project, int zone);
// That picture as the tracer reads it: from the file the project's gate
// opened (ProjectFileGate::open), so never through a link nor from a file
// not the project's own. Null when there is none, the gate refuses it or it
// is no whole picture.
QImage ZonePictureToTrace(const PresentationProject& project, int zone);

// The edited outline: a closed polygon through the vertices in the given
// colour, and on the selected vertex a red circle of radius 5 pixels with a
// red cross reaching 7 pixels each way.
void PaintOutlineEditing(QPainter& painter, const std::vector<QPoint>& vertices, int selected, QColor colour);

// The automatic tracer's result awaiting confirmation: a closed red polygon.
void PaintTracePreview(QPainter& painter, const std::vector<QPoint>& points);

} // namespace vellumo::presentation::zonetools
