#pragma once
// The shape of a borderless window cut to its picture: every pixel whose
// colour differs from the picture's top-left pixel belongs to the window.

#include <QImage>
#include <QRegion>

namespace vellumo::shell {

// The region of the picture's pixels that differ from its top-left pixel,
// built from runs one pixel high; empty when every pixel has that colour.
QRegion RegionFromPicture(const QImage& picture);

} // namespace vellumo::shell
