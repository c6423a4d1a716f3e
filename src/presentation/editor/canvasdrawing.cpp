/*
 * Paints the project's points, zones and trace onto a painter, and reads zone outlines from their
 * comma-separated text. PaintProjectDrawings takes each outline through OutlineCache, which calls
 * OutlineSegments when the text differs from the one it holds and groups the segments into pieces
 * with bounds. The paint then tests marks, outlines and pieces against the repaint area before
 * drawing them. RenderCanvas runs the same paint, uncached and without an area, over a copy of the
 * work image.
 */
#include "presentation/editor/canvasdrawing.h"

#include "shell/colors.h"

#include <QPainter>
#include <QPen>

#include <cfenv>
#include <cmath>
#include <optional>

namespace vellumo::presentation {

// nearbyint follows the thread's current rounding mode, so the mode is set for this one call and
// then put back for the other floating-point code. The result must fit an int: the cast does not
// check it.
int RoundHalfEven(double value) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<int>(rounded);
}

// Each step moves one vertex on, so a vertex ends one segment and starts the next: "0,0,10,0,10,5"
// gives (0,0)-(10,0) and (10,0)-(10,5). The shape is closed only if the text repeats its first
// vertex at the end.
std::vector<QLineF> OutlineSegments(const QString& outline) {
    const QStringList items = outline.split(u',');
    std::vector<std::optional<double>> values;
    values.reserve(std::size_t(items.size()));
    for (const QString& item : items) {
        bool ok = false;
        const double v = item.trimmed().toDouble(&ok);
        // An unreadable value keeps its place as an empty entry; skipping it would pair every
        // later x with the wrong y.
        values.push_back(ok ? std::optional<double>(v) : std::nullopt);
    }
    std::vector<QLineF> segments;
    // The sum is on the left because size() is unsigned: size() - 3 would wrap round to a huge
    // number for a short text.
    for (std::size_t k = 0; k + 3 < values.size(); k += 2) {
        if (values[k] && values[k + 1] && values[k + 2] && values[k + 3])
            segments.emplace_back(*values[k], *values[k + 1], *values[k + 2], *values[k + 3]);
    }
    return segments;
}

namespace {

// Segments per piece: small enough that a piece mostly off screen costs
// little, large enough that the bounds tests cost less than the drawing.
constexpr std::size_t kPieceSegments = 32;

// A 1-pixel pen colours pixels within one pixel of the geometric segment.
constexpr double kPenReach = 2;

// A segment drawn leftwards or upwards has a negative width or height until normalized. The margin
// also gives flat lines an area, without which intersects would be false: (10,5)-(4,5) covers x 2
// to 12 and y 3 to 7.
QRectF SegmentBounds(const QLineF& line) {
    return QRectF(line.p1(), line.p2()).normalized().adjusted(-kPenReach, -kPenReach, kPenReach, kPenReach);
}

} // namespace

// The row must not be negative. The reference points into the vector, so use it before the next
// call for a higher row or to keep, which may resize the vector.
const OutlineCache::Outline& OutlineCache::outline(int row, const QString& text) {
    if (std::size_t(row) >= m_outlines.size()) m_outlines.resize(std::size_t(row) + 1);
    Outline& o = m_outlines[std::size_t(row)];
    // The cached copy shares the zone's text, so a change to the zone's
    // outline always gives it other data: comparing the data is enough. An
    // equal text got again (a zone moved in the list) is not parsed again.
    if (o.parsed && o.text.constData() == text.constData() && o.text.size() == text.size()) return o;
    if (o.parsed && o.text == text) {
        // Taking over the new copy lets the next paint succeed on the quick data comparison above.
        o.text = text;
        return o;
    }
    ++m_parses;
    o.parsed = true;
    o.text = text;
    o.segments = OutlineSegments(text);
    o.pieces.clear();
    o.bounds = QRectF();
    // 70 segments make pieces of 32, 32 and 6. The bounds start null, and united with a null
    // rectangle gives the other one unchanged.
    for (std::size_t first = 0; first < o.segments.size(); first += kPieceSegments) {
        Piece piece;
        piece.first = first;
        piece.count = std::min(kPieceSegments, o.segments.size() - first);
        for (std::size_t k = first; k < first + piece.count; ++k)
            piece.bounds = piece.bounds.united(SegmentBounds(o.segments[k]));
        o.bounds = o.bounds.united(piece.bounds);
        o.pieces.push_back(piece);
    }
    return o;
}

// Only shrinks. Rows that moved after a deletion need no care here, since outline compares the
// text of each row again.
void OutlineCache::keep(int count) {
    if (std::size_t(std::max(count, 0)) < m_outlines.size())
        m_outlines.resize(std::size_t(std::max(count, 0)));
}

QColor PreferenceColor(const QString& text) {
    return shell::ColorValueToQColor(shell::HtmlToColor(text));
}

namespace {

// Both coordinates must read as numbers; otherwise the point has no position and gets no mark.
std::optional<QPointF> pointPosition(const PresentationPoint& point) {
    bool okX = false, okY = false;
    const double x = point.X.toDouble(&okX);
    const double y = point.Y.toDouble(&okY);
    if (!okX || !okY) return std::nullopt;
    return QPointF(x, y);
}

void drawMark(QPainter& painter, const PresentationPoint& point, const QColor& colour, int width) {
    const std::optional<QPointF> centre = pointPosition(point);
    if (!centre) return;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(*centre, kPointMarkRadius, kPointMarkRadius);
}

// Draws the pieces of an outline that meet the area (empty: all of them).
void drawOutline(QPainter& painter, const OutlineCache::Outline& outline, const QColor& colour,
                 const QRectF& area) {
    // The bounds of the whole outline are tested first, so a zone outside the area costs one test
    // and not one per piece.
    if (outline.segments.empty() || (!area.isEmpty() && !outline.bounds.intersects(area))) return;
    painter.setPen(QPen(colour, 1));
    for (const OutlineCache::Piece& piece : outline.pieces)
        if (area.isEmpty() || piece.bounds.intersects(area))
            painter.drawLines(outline.segments.data() + piece.first, int(piece.count));
}

} // namespace

void PaintProjectDrawings(QPainter& painter, const PresentationProject& project,
                          const CanvasHighlight& highlight, OutlineCache* cache, const QRect& area) {
    OutlineCache once;
    OutlineCache& outlines = cache ? *cache : once;
    outlines.keep(project.Zones.size());
    const QRectF visible(area);
    // A mark reaches its radius plus half of its widest pen.
    const double markReach = kPointMarkRadius + 3;
    // The reach is 5.33 + 3 = 8.33 pixels, so a point at x 100 is tested from 91.67 to 108.33.
    // With an empty area this is true even for a point without a position, which drawMark then
    // skips.
    const auto markVisible = [&](const PresentationPoint& point) {
        const std::optional<QPointF> centre = pointPosition(point);
        return visible.isEmpty() ||
               (centre && visible.intersects(QRectF(centre->x() - markReach, centre->y() - markReach,
                                                    2 * markReach, 2 * markReach)));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor pointColour = PreferenceColor(project.PtNormalColor);
    for (const PresentationPoint& point : project.Points)
        if (markVisible(point)) drawMark(painter, point, pointColour, 1);

    const QColor zoneColour = PreferenceColor(project.ZLNormalColor);
    for (int row = 0; row < project.Zones.size(); ++row)
        drawOutline(painter, outlines.outline(row, project.Zones[row].Outline), zoneColour, visible);

    // The zone being traced: its clicked vertices, then the open line.
    const int vertices = std::min(project.TraceX.size(), project.TraceY.size());
    std::vector<QPointF> trace;
    // Unlike in OutlineSegments, an unreadable vertex leaves no gap: the line joins the vertices
    // on either side of it.
    for (int i = 0; i < vertices; ++i) {
        bool okX = false, okY = false;
        const double x = project.TraceX[i].toDouble(&okX);
        const double y = project.TraceY[i].toDouble(&okY);
        if (okX && okY) trace.emplace_back(x, y);
    }
    if (project.ZoneTracing) {
        painter.setPen(QPen(zoneColour, 1));
        for (const QPointF& vertex : trace)
            painter.drawPoint(vertex);
    }
    if (trace.size() >= 2) {
        painter.setPen(QPen(PreferenceColor(project.ZLHighlightColor), 1));
        painter.drawPolyline(trace.data(), int(trace.size()));
    }

    // Highlights come last so that they cover the normal colour. The outline was already cached by
    // the loop above, so this does not parse it again.
    if (highlight.zone >= 0 && highlight.zone < project.Zones.size())
        drawOutline(painter, outlines.outline(highlight.zone, project.Zones[highlight.zone].Outline),
                    PreferenceColor(project.ZLHighlightColor), visible);
    if (highlight.point >= 0 && highlight.point < project.Points.size() &&
        markVisible(project.Points[highlight.point]))
        drawMark(painter, project.Points[highlight.point], PreferenceColor(project.PtHighlightColor),
                 highlight.pointMoved ? 3 : 1);
    painter.restore();
}

QImage RenderCanvas(const QImage& workImage, const PresentationProject& project,
                    const CanvasHighlight& highlight) {
    QImage canvas = workImage.isNull() ? QImage() : workImage.convertToFormat(QImage::Format_RGB32);
    // A null image must leave here, as a painter cannot be opened on it.
    if (canvas.isNull()) return canvas;
    QPainter painter(&canvas);
    PaintProjectDrawings(painter, project, highlight);
    return canvas;
}

} // namespace vellumo::presentation
