#pragma once
// The two-colour gradients of a made reference picture and of the style
// sample beside the style list. A gradient is a list of one-pixel lines,
// each in one colour, drawn in order over the target; the five styles are
// horizontal, vertical, the two mirrored ones and the centred one painted as
// four triangles.

#include <QImage>
#include <QLineF>
#include <QRgb>
#include <QSizeF>

#include <vector>

namespace vellumo::exercise {

// The styles by their index in the style list.
enum GradientStyle {
    GradientHorizontal,
    GradientVertical,
    GradientMirroredVertical,
    GradientMirroredHorizontal,
    GradientCentred
};

struct GradientLine {
    QLineF line; // end point excluded, as the window system draws lines
    QRgb color = 0;
};

// The lines of a gradient over a target of the given extent (in its own
// units) from colour1 to colour2 (colour values: red in the lowest byte).
// Any style outside 0..4 gives no line.
std::vector<GradientLine> GradientLines(QSizeF extent, int colour1, int colour2, int style);

// Draws the gradient's lines into target, whose size in pixels is the
// extent. Pixels no line reaches keep their colour.
void DrawGradient(QImage& target, int colour1, int colour2, int style);

// The components of a colour value: red = value mod 256 (sign kept), green
// and blue the next two bytes.
struct ColourParts {
    int red = 0, green = 0, blue = 0;
};
ColourParts SplitColour(int value);

} // namespace vellumo::exercise
