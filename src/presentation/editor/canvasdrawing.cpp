#include "presentation/editor/canvasdrawing.h"

#include "shell/colors.h"

#include <QPainter>
#include <QPen>

#include <cfenv>
#include <cmath>
#include <optional>

namespace vellumo::presentation {

int RoundHalfEven(double value) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return static_cast<int>(rounded);
}

std::vector<QLineF> OutlineSegments(const QString& outline) {
    const QStringList items = outline.split(u',');
    std::vector<std::optional<double>> values;
    values.reserve(std::size_t(items.size()));
    for (const QString& item : items) {
        bool ok = false;
        const double v = item.trimmed().toDouble(&ok);
        values.push_back(ok ? std::optional<double>(v) : std::nullopt);
    }
    std::vector<QLineF> segments;
    for (std::size_t k = 0; k + 3 < values.size(); k += 2) {
        if (values[k] && values[k + 1] && values[k + 2] && values[k + 3])
            segments.emplace_back(*values[k], *values[k + 1], *values[k + 2], *values[k + 3]);
    }
    return segments;
}

QColor PreferenceColor(const QString& text) {
    return shell::ColorValueToQColor(shell::HtmlToColor(text));
}

namespace {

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

void drawOutline(QPainter& painter, const QString& outline, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    for (const QLineF& segment : OutlineSegments(outline))
        painter.drawLine(segment);
}

} // namespace

void PaintProjectDrawings(QPainter& painter, const PresentationProject& project,
                          const CanvasHighlight& highlight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor pointColour = PreferenceColor(project.PtNormalColor);
    for (const PresentationPoint& point : project.Points)
        drawMark(painter, point, pointColour, 1);

    const QColor zoneColour = PreferenceColor(project.ZLNormalColor);
    for (const PresentationZone& zone : project.Zones)
        drawOutline(painter, zone.Outline, zoneColour);

    // The zone being traced: its clicked vertices, then the open line.
    const int vertices = std::min(project.TraceX.size(), project.TraceY.size());
    std::vector<QPointF> trace;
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

    if (highlight.zone >= 0 && highlight.zone < project.Zones.size())
        drawOutline(painter, project.Zones[highlight.zone].Outline,
                    PreferenceColor(project.ZLHighlightColor));
    if (highlight.point >= 0 && highlight.point < project.Points.size())
        drawMark(painter, project.Points[highlight.point], PreferenceColor(project.PtHighlightColor),
                 highlight.pointMoved ? 3 : 1);
    painter.restore();
}

QImage RenderCanvas(const QImage& workImage, const PresentationProject& project,
                    const CanvasHighlight& highlight) {
    QImage canvas = workImage.isNull() ? QImage() : workImage.convertToFormat(QImage::Format_RGB32);
    if (canvas.isNull()) return canvas;
    QPainter painter(&canvas);
    PaintProjectDrawings(painter, project, highlight);
    return canvas;
}

} // namespace vellumo::presentation
