#pragma once
// The cut-out editor's magnifier arithmetic: the zoom from its scroll bar
// (10..60), the size of the picture area shown in the view and where that
// area starts around the pointer.

#include <QRectF>
#include <QString>

namespace vellumo::presentation::zonetools {

struct LoupeGeometry {
    double zoom = 1.0;
    int sourceWidth = 0, sourceHeight = 0; // SW, SH
    int halfWidth = 0, halfHeight = 0;     // HW, HH
};

// scrollValue 10..60; displayScale: picture pixels per displayed pixel;
// viewWidth, viewHeight: the view in pixels.
LoupeGeometry ComputeLoupe(int scrollValue, double displayScale, int viewWidth, double viewHeight);

// The picture area shown around the centre (the pointer position times the
// display scale; y already rounded).
QRectF LoupeSource(const LoupeGeometry& geometry, double centreX, int centreY);

// The zoom as the label shows it, in the user's number format ("2,5").
QString LoupeZoomText(double zoom);

} // namespace vellumo::presentation::zonetools
