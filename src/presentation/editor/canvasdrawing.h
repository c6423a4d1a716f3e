#pragma once
// What the presentation canvas draws over the reference picture, from the
// project alone: a mark for every point, the outline of every zone, the zone
// being traced, and the highlight of the zone or point being worked on.
// Positions are whole picture pixels; the canvas shows the picture 1:1.

#include "presentation/project/presentationproject.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace vellumo::presentation {

// Nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double value);

// Radius of a point mark: 80 twips, at 15 twips a pixel.
inline constexpr double kPointMarkRadius = 80.0 / 15.0;

// The segments of an outline text "x,y,x,y,...": one from each vertex to the
// next. A missing or non-numeric value drops only the segments touching it,
// so "" and "," draw nothing.
std::vector<QLineF> OutlineSegments(const QString& outline);

// The preference colour of a colour text "RRGGBB".
QColor PreferenceColor(const QString& text);

// What stands out on the canvas besides the plain drawing.
struct CanvasHighlight {
    int zone = -1;           // outline drawn in ZLHighlightColor
    int point = -1;          // mark drawn in PtHighlightColor
    bool pointMoved = false; // that mark drawn 3 pixels wide (a point being moved)
};

// Draws points (PtNormalColor), zone outlines (ZLNormalColor), the zone being
// traced (a dot at each vertex, and with two vertices or more the open line
// through them in ZLHighlightColor), then the highlights. The painter is in
// picture pixels.
void PaintProjectDrawings(QPainter& painter, const PresentationProject& project,
                          const CanvasHighlight& highlight = {});

// The canvas as a picture: the work image with the drawings over it; a null
// picture while there is no work image.
QImage RenderCanvas(const QImage& workImage, const PresentationProject& project,
                    const CanvasHighlight& highlight = {});

} // namespace vellumo::presentation
