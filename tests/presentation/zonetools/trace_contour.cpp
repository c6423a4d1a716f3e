// trace_contour PICTURE R: prints on standard output the outline text the
// automatic tracer makes of a zone picture with search radius R (4, 6 or 8,
// the editor's three precisions), as the zone would store it, and on
// standard error the number of points and the time the trace took.

#include "presentation/project/zoneoutline.h"
#include "presentation/zonetools/tracer.h"
#include "shell/pictures.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

using namespace vellumo::presentation;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace_contour PICTURE R\n");
        return 2;
    }
    bool ok = false;
    const int r = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || (r != zonetools::kTracePrecisionFine && r != zonetools::kTracePrecisionMedium &&
                r != zonetools::kTracePrecisionLarge)) {
        std::fprintf(stderr, "trace_contour: R must be 4, 6 or 8 (fin, moyen, large)\n");
        return 2;
    }
    const auto picture = vellumo::shell::LoadImageGdiPlus(QString::fromLocal8Bit(argv[1]), false);
    if (!picture) {
        std::fprintf(stderr, "trace_contour: cannot read %s\n", argv[1]);
        return 1;
    }
    zonetools::TraceControl control;
    QElapsedTimer timer;
    timer.start();
    const zonetools::TraceResult result = zonetools::traceContour(*picture, r, control);
    const qint64 ms = timer.elapsed();
    if (result.end == zonetools::TraceEnd::EmptyPicture) {
        std::fprintf(stderr, "trace_contour: Image vide (%lld ms)\n", static_cast<long long>(ms));
        return 1;
    }
    std::printf("%s\n", qPrintable(EncodeZoneOutline(zonetools::tracedOutlineVertices(result.points))));
    const bool complete = result.end == zonetools::TraceEnd::Traced;
    std::fprintf(stderr, "%zu points in %lld ms%s\n", result.points.size(), static_cast<long long>(ms),
                 complete ? "" : " (stopped on a figure too long to trace)");
    return 0;
}
