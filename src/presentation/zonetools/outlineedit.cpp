/*
 * Carries a zone's outline between three forms: the text stored in the zone, the TraceX and TraceY
 * string lists, and the points the editor works on. Loading goes from text to lists, TraceVertices
 * from lists to points, and storing from points back to both lists and text. The lists therefore
 * hold the outline as last loaded or stored, and storing must compare against them before it
 * rewrites them. The two picture functions share one lookup through the project's file gate, and
 * the two paint functions share one polygon routine.
 */
#include "presentation/zonetools/outlineedit.h"

#include "presentation/project/zoneoutline.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QDir>
#include <QPainter>
#include <QPolygon>

namespace vellumo::presentation::zonetools {

bool LoadOutlineIntoTrace(PresentationProject& project, int zone) {
    // Cleared before any check, so that a failed load cannot leave the previous zone's vertices
    // behind.
    project.TraceX.clear();
    project.TraceY.clear();
    if (zone < 0 || zone >= project.Zones.size()) return false;
    const auto vertices = DecodeZoneOutlineSkippingEmptyItems(project.Zones[zone].Outline);
    if (!vertices) return false;
    for (const QPoint& v : *vertices) {
        project.TraceX << QString::number(v.x());
        project.TraceY << QString::number(v.y());
    }
    return true;
}

QString UnreadableOutlineMessage(const QString& outline) {
    // A text of 60 characters is shown whole; one of 61 becomes its first 60 and three dots.
    const QString shown = outline.size() > 60 ? outline.left(60) + QStringLiteral("...") : outline;
    return QStringLiteral("Le contour de cette zone ne peut pas être ouvert\u00A0:\r\n") + shown +
           QStringLiteral("\r\nn'est pas une suite de coordonnées x,y.\r\n\r\n"
                          "Le contour enregistré est conservé tel quel.");
}

std::vector<QPoint> TraceVertices(const PresentationProject& project) {
    std::vector<QPoint> vertices;
    for (qsizetype i = 0; i < project.TraceX.size() && i < project.TraceY.size(); ++i) {
        const auto x = ZoneOutlineNumber(project.TraceX[i]);
        const auto y = ZoneOutlineNumber(project.TraceY[i]);
        // A dropped row shifts the ones after it: if row 1 of three is unreadable, list row 2
        // becomes vertex 1, so positions here need not be list rows.
        if (x && y) vertices.emplace_back(*x, *y);
    }
    return vertices;
}

bool StoreEditedOutline(PresentationProject& project, int zone, const std::vector<QPoint>& vertices) {
    // The counts are settled first: the loop below runs only when they all agree, so its index
    // stays inside both lists.
    bool modified = static_cast<qsizetype>(vertices.size()) != project.TraceX.size() ||
                    project.TraceX.size() != project.TraceY.size();
    for (std::size_t i = 0; !modified && i < vertices.size(); ++i) {
        const auto x = ZoneOutlineNumber(project.TraceX[static_cast<qsizetype>(i)]);
        const auto y = ZoneOutlineNumber(project.TraceY[static_cast<qsizetype>(i)]);
        modified = !x || !y || QPoint(*x, *y) != vertices[i];
    }
    project.TraceX.clear();
    project.TraceY.clear();
    for (const QPoint& v : vertices) {
        project.TraceX << QString::number(v.x());
        project.TraceY << QString::number(v.y());
    }
    // The text is encoded anew even when no vertex changed; the result speaks of the vertices, not
    // of the stored text.
    if (zone >= 0 && zone < project.Zones.size()) project.Zones[zone].Outline = EncodeZoneOutline(vertices);
    return modified;
}

namespace {

// The zone's picture opened by the project's gate under the letter case it
// has in img; *found gets its path ("" when there is none).
shell::OpenedFile openZonePicture(const PresentationProject& project, int zone, QString* found) {
    found->clear();
    if (zone < 0 || zone >= project.Zones.size() || project.strFolderName.isEmpty()) return nullptr;
    const PresentationZone& z = project.Zones[zone];
    // The stored name is the one the cut-out saved under; the title may have
    // changed since.
    const QString name =
        !z.Picture.isEmpty() ? shell::BareFileName(z.Picture) : z.Title + QStringLiteral(".png");
    // A name built from the title has not been through BareFileName. One that it would alter
    // counts as no picture.
    if (shell::BareFileName(name) != name || name.isEmpty()) return nullptr;
    const QString path = QDir(project.strFolderName).filePath(QStringLiteral("img/") + name);
    return project.FileGate.openAnyCase(path, found);
}

} // namespace

QString ZonePicturePath(const PresentationProject& project, int zone) {
    QString found;
    // Opening is the lookup itself: the returned file is dropped and only the path kept.
    openZonePicture(project, zone, &found);
    return found;
}

QImage ZonePictureToTrace(const PresentationProject& project, int zone) {
    QString found;
    const shell::OpenedFile file = openZonePicture(project, zone, &found);
    return file ? shell::LoadImageGdiPlus(*file, false).value_or(QImage()) : QImage();
}

namespace {

void paintClosedPolygon(QPainter& painter, const std::vector<QPoint>& vertices, QColor colour) {
    if (vertices.size() < 2) return;
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // drawPolygon joins the last vertex to the first, so the list needs no closing copy.
    painter.drawPolygon(QPolygon(QList<QPoint>(vertices.begin(), vertices.end())));
}

} // namespace

void PaintOutlineEditing(QPainter& painter, const std::vector<QPoint>& vertices, int selected,
                         QColor colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintClosedPolygon(painter, vertices, colour);
    // A selection of -1 draws no mark. For a vertex at (50, 40) the circle spans x 45 to 55 and
    // the cross x 43 to 57, painted after the polygon so that they stay on top.
    if (selected >= 0 && selected < static_cast<int>(vertices.size())) {
        // 80 and 100 twips around the vertex.
        const QPoint p = vertices[static_cast<std::size_t>(selected)];
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 5, 5);
        painter.drawLine(p.x() - 7, p.y(), p.x() + 7, p.y());
        painter.drawLine(p.x(), p.y() - 7, p.x(), p.y() + 7);
    }
    painter.restore();
}

void PaintTracePreview(QPainter& painter, const std::vector<QPoint>& points) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintClosedPolygon(painter, points, QColor(255, 0, 0));
    painter.restore();
}

} // namespace vellumo::presentation::zonetools
