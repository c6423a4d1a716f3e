/*
 * Turns the scroll position into a source size and its halves, which LoupeSource then places
 * around the pointer.
 */
#include "presentation/zonetools/cutoutloupe.h"

#include <QLocale>

#include <cmath>

namespace vellumo::presentation::zonetools {

LoupeGeometry ComputeLoupe(int scrollValue, double displayScale, int viewWidth, double viewHeight) {
    LoupeGeometry g;
    g.zoom = scrollValue / 10.0;
    const double d = displayScale, z = g.zoom;
    double sw, sh;
    // Both branches give the view's own size at d == z; for a 200 wide view at zoom 2.5, d = 4
    // gives 500, d = 1 gives 80.
    if (d >= z) {
        sw = viewWidth * (d - (z - 1));
        sh = viewHeight * (d - (z - 1));
    } else {
        sw = viewWidth / (z - (d - 1));
        sh = viewHeight / (z - (d - 1));
    }
    // Halves go to the even neighbour, as every rounding of the window does.
    g.sourceWidth = int(std::nearbyint(sw));
    g.sourceHeight = int(std::nearbyint(sh));
    // Halved after rounding: a width of 5 gives 2, 7 gives 4.
    g.halfWidth = int(std::nearbyint(g.sourceWidth / 2.0));
    g.halfHeight = int(std::nearbyint(g.sourceHeight / 2.0));
    return g;
}

QRectF LoupeSource(const LoupeGeometry& g, double centreX, int centreY) {
    // Not clamped: near the picture's edges the origin can be negative.
    return QRectF(centreX - g.halfWidth + 1, centreY - g.halfHeight + 1, g.sourceWidth, g.sourceHeight);
}

QString LoupeZoomText(double zoom) {
    return QLocale().toString(zoom, 'g', 3);
}

} // namespace vellumo::presentation::zonetools
