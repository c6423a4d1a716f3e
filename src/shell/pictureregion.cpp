/*
 * Scans each row for runs of pixels unlike the top-left one and turns them into a region.
 */
#include "shell/pictureregion.h"

#include <QList>
#include <QRect>

namespace vellumo::shell {

QRegion RegionFromPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is compared too, so the same colour at another opacity counts as different.
    const QRgb key = reinterpret_cast<const QRgb*>(image.constScanLine(0))[0];
    QList<QRect> runs;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x < width; ++x) {
            if (row[x] != key) {
                if (start < 0) start = x;
            } else if (start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
        // No key pixel closes a run at the right edge: width 5, start 3 gives 2 pixels.
        if (start >= 0) runs.append(QRect(start, y, width - start, 1));
    }
    // One setRects call instead of a union per run keeps large pictures fast.
    QRegion region;
    // setRects requires this row-then-column order without overlaps.
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

} // namespace vellumo::shell
