// cutout_tool: runs one cut-out tool on a picture file and writes the result
// (removed pixels pure black), printing how long the tool took.
//   cutout_tool fill IN OUT X Y TOLERANCE keep|erase
//   cutout_tool colour IN OUT RRGGBB TOLERANCE keep|erase
//   cutout_tool polygon IN OUT x1,y1,x2,y2,...

#include "presentation/zonetools/cutoutpixels.h"
#include "presentation/zonetools/cutouttools.h"
#include "shell/pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>

using namespace vellumo;
using namespace vellumo::presentation::zonetools;

namespace {

int usage() {
    std::fprintf(stderr, "usage: cutout_tool fill IN OUT X Y TOLERANCE keep|erase\n"
                         "       cutout_tool colour IN OUT RRGGBB TOLERANCE keep|erase\n"
                         "       cutout_tool polygon IN OUT x1,y1,x2,y2,...\n");
    return 2;
}

bool number(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool mode(const QString& text, bool& keep) {
    if (text != QLatin1String("keep") && text != QLatin1String("erase")) return false;
    keep = text == QLatin1String("keep");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) return usage();
    const QString tool = args[0], in = args[1], out = args[2];
    const auto loaded = shell::LoadImageGdiPlus(in, false);
    if (!loaded) {
        std::fprintf(stderr, "cutout_tool: cannot read %s\n", qPrintable(in));
        return 1;
    }
    // The tools that change part of the picture work in it, as the editor's
    // do in its copy of the working picture.
    QImage source = ToCutoutPicture(*loaded);
    QElapsedTimer timer;
    std::optional<QImage> result;
    if (tool == QLatin1String("fill") && args.size() == 7) {
        int x, y, tolerance;
        bool keep;
        if (!number(args[3], x) || !number(args[4], y) || !number(args[5], tolerance) || !mode(args[6], keep))
            return usage();
        timer.start();
        if (!keep) {
            if (EraseContiguous(source, QPoint(x, y), tolerance)) result = source;
        } else if (auto r = ContiguousCutout(source, QPoint(x, y), tolerance, keep, {})) {
            result = r->picture;
        }
    } else if (tool == QLatin1String("colour") && args.size() == 6) {
        bool ok = false, keep;
        const uint rgb = args[3].toUInt(&ok, 16);
        int tolerance;
        if (!ok || args[3].size() != 6 || !number(args[4], tolerance) || !mode(args[5], keep)) return usage();
        timer.start();
        if (ColourCutout(source, 0xff000000u | rgb, tolerance, keep)) result = source;
    } else if (tool == QLatin1String("polygon") && args.size() == 4) {
        const QStringList parts = args[3].split(u',');
        QPolygon polygon;
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            int x, y;
            if (!number(parts[i], x) || !number(parts[i + 1], y)) return usage();
            polygon << QPoint(x, y);
        }
        if (parts.size() % 2 != 0 || polygon.size() < 3) return usage();
        // The picture the outline cuts, as the editor's working picture.
        QImage picture = source.copy();
        timer.start();
        if (PolygonCutout(picture, source, polygon)) result = std::move(picture);
    } else {
        return usage();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!result || !QImageWriter(out).write(*result)) {
        std::fprintf(stderr, "cutout_tool: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s: %.1f ms\n", qPrintable(tool), ms);
    return 0;
}
