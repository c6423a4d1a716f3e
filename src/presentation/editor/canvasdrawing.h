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
#include <QRect>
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

// The zone outlines parsed for drawing, kept from one paint to the next: a
// zone's outline text is parsed again only when it changes. Each outline is
// kept as pieces of consecutive segments with their bounds, so that a paint
// draws only the pieces that meet the area it repaints.
class OutlineCache {
public:
    struct Piece {
        std::size_t first = 0, count = 0; // segments
        QRectF bounds;                    // of the pixels the segments may colour
    };
    struct Outline {
        QString text; // the text parsed, shared with the zone's own
        std::vector<QLineF> segments;
        std::vector<Piece> pieces;
        QRectF bounds;
        bool parsed = false;
    };

    // The parsed outline of zone row, parsed again when its text changed.
    const Outline& outline(int row, const QString& text);
    // Forgets the rows from count on (zones deleted).
    void keep(int count);
    // How many times an outline text was parsed (tests).
    int parses() const { return m_parses; }

private:
    std::vector<Outline> m_outlines;
    int m_parses = 0;
};

// Draws points (PtNormalColor), zone outlines (ZLNormalColor), the zone being
// traced (a dot at each vertex, and with two vertices or more the open line
// through them in ZLHighlightColor), then the highlights. The painter is in
// picture pixels. Only what meets area is drawn (an empty area: everything);
// with a cache the outlines are parsed only when they change.
void PaintProjectDrawings(QPainter& painter, const PresentationProject& project,
                          const CanvasHighlight& highlight = {}, OutlineCache* cache = nullptr,
                          const QRect& area = {});

// The canvas as a picture: the work image with the drawings over it; a null
// picture while there is no work image.
QImage RenderCanvas(const QImage& workImage, const PresentationProject& project,
                    const CanvasHighlight& highlight = {});

} // namespace vellumo::presentation
