#pragma once
// A presentation project as an author makes one on a camera's photo: a
// 4000 x 3000 JPEG reference picture, its work image, and 51 traced zones of
// 4,000 vertices each with its cut-out picture, laid out in a working folder
// by the program's own code. For the open-time benchmark and for trials of
// the program.

#include "presentation/project/ct_declarations.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/projectio.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace vellumo::testing {

// Grain on shapes, so that the JPEG holds as much as a photo does.
inline QImage LargePhoto() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, photo.height());
    sky.setColorAt(0, QColor(0x9c, 0xc8, 0xf0));
    sky.setColorAt(1, QColor(0x70, 0x60, 0x40));
    painter.fillRect(photo.rect(), sky);
    for (int i = 0; i < 60; ++i)
        painter.fillRect(QRect((i * 613) % 3800, (i * 419) % 2800, 200 + i * 3, 150 + i * 2),
                         QColor::fromHsv((i * 37) % 360, 140, 200));
    painter.end();
    QRandomGenerator grain(4000);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int d = static_cast<int>(grain.bounded(24u)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255),
                           qBound(0, qBlue(c) + d, 255));
        }
    }
    return photo;
}

// The outline of zone z as the tracer draws one around a figure: a closed
// ring of short segments along a border that turns all the time.
inline QString TracedOutline(int z, int vertices) {
    QStringList outline;
    const int cx = 230 + (z % 9) * 440, cy = 260 + (z / 9) * 500;
    for (int k = 0; k < vertices; ++k) {
        const double t = k * 2 * M_PI / vertices, r = 170 + 45 * std::sin(t * 40 + z);
        outline << QString::number(int(cx + r * std::cos(t))) << QString::number(int(cy + r * std::sin(t)));
    }
    outline << outline[0] << outline[1];
    return outline.join(u',');
}

// Writes the project "grand.vpb" into folder (the photo beside it, the
// working folder's img with the work image and the zone pictures) and
// returns the project file's path; "" when something could not be written.
// scale 2 makes the photo 8000 x 6000, the zones staying as they are.
inline QString WriteLargePresentation(const QString& folder, const QString& programFolder = {},
                                      int scale = 1) {
    using namespace vellumo::presentation;
    const QString img = folder + QStringLiteral("/img");
    if (!QDir().mkpath(img)) return {};
    const QImage photo = scale == 1 ? LargePhoto() : LargePhoto().scaled(4000 * scale, 3000 * scale);
    const QString photoPath = folder + QStringLiteral("/photo.jpg");
    if (!photo.save(photoPath, "JPG", 90)) return {};

    PresentationProject p;
    CT_Declarations::ResetProject(p);
    p.strFolderName = folder;
    p.PageWeb = folder + QStringLiteral("/grand.htm");
    p.strTitre = p.strAffiche = QStringLiteral("Grand projet");
    ProjectIoServices services;
    services.programFolder = programFolder;
    if (!ChooseReferencePicture(p, photoPath, services)) return {};

    // Every zone picture is a cut-out of the whole photo, black around it.
    for (int z = 0; z < kMaxZones; ++z) {
        const QString outline = TracedOutline(z, 4000);
        const QString name = QStringLiteral("zone%1.png").arg(z + 1);
        if (z == 0) {
            QImage cut(photo.size(), QImage::Format_RGB32);
            cut.fill(Qt::black);
            QPainter painter(&cut);
            QPainterPath path;
            QPolygon polygon;
            const QStringList values = outline.split(u',');
            for (qsizetype i = 0; i + 1 < values.size(); i += 2)
                polygon << QPoint(values[i].toInt(), values[i + 1].toInt());
            path.addPolygon(polygon);
            painter.setClipPath(path);
            painter.drawImage(0, 0, photo);
            painter.end();
            if (!cut.save(img + u'/' + name, "PNG")) return {};
        } else if (!QFile::copy(img + QStringLiteral("/zone1.png"), img + u'/' + name)) {
            return {};
        }
        p.Zones.append({QStringLiteral("Zone %1").arg(z + 1), outline, name,
                        QStringLiteral("{\\rtf1\\ansi Zone %1\\par }").arg(z + 1), QString()});
    }
    const QString projectFile = folder + QStringLiteral("/grand.vpb");
    if (!CT_Declarations::WriteProjectFile(p, projectFile).ok) return {};
    return projectFile;
}

} // namespace vellumo::testing
