/*
 * Computes the placement window's geometry from plain sizes, without touching any widget: canvas
 * size, window size, the split into viewport, scroll bars and side panel, and scroll steps.
 * CanvasSize comes first, as its result feeds the window size and layout. Window sizes pass
 * through BoundedWindowSize, which only ever enlarges.
 */
#include "exercise/placement/placementgeometry.h"

#include "exercise/project/projectnumbers.h"

#include <algorithm>
#include <cmath>

namespace vellumo::exercise::placement {

QSize CanvasSize(int pageWidth, const QString& valLargeur, const QString& valHauteur) {
    const double w = LeadingNumber(valLargeur);
    const double h = LeadingNumber(valHauteur);
    // A reference picture without a size would divide by zero.
    if (!(w > 0) || !(h > 0) || pageWidth <= 0) return {std::max(pageWidth, 0), kDesignCanvasHeight};
    // Keeps the picture's proportions: 400 x 300 on a page 800 wide gives a canvas 600 high.
    return {pageWidth, static_cast<int>(std::nearbyint(h / w * pageWidth))};
}

QSize FirstWindowSize(QSize canvas, int chrome) {
    // In pixels the test below turns true from a canvas height of 510: 514 x 15 = 7710 exceeds
    // 7699, while 513 x 15 = 7695 does not.
    const int width = canvas.width() + 2 * kCanvasMargin + kSidePanelWidth;
    // The rule compares twips: 7695 + 4 of them, not pixels.
    const bool high = (canvas.height() + kCanvasMargin) * 15 > 7695 + kCanvasMargin;
    const int height =
        high ? canvas.height() + kTopBandHeight + 2 * kCanvasMargin + chrome : kDesignWindowHeight;
    return BoundedWindowSize({width, height});
}

QSize BoundedWindowSize(QSize window) {
    return {std::max(window.width(), kMinimumWindow.width()),
            std::max(window.height(), kMinimumWindow.height())};
}

PlacementLayout LayOutWindow(QSize window, QSize canvas, int chrome) {
    PlacementLayout l;
    const int top = kViewportTop;
    int vw = window.width() - kSidePanelWidth - kCanvasMargin;
    int vh = window.height() - kTopBandHeight - kCanvasMargin - chrome;
    // A canvas that fits shrinks the viewport to itself plus the margin, which also draws the side
    // panel leftwards.
    if (canvas.width() + kCanvasMargin <= vw) vw = canvas.width() + kCanvasMargin;
    if (canvas.height() + kCanvasMargin <= vh) vh = canvas.height() + kCanvasMargin;
    vw = std::max(vw, 0);
    vh = std::max(vh, 0);
    l.viewport = QRect(0, top, vw, vh);
    // Tested after the shrinking and clamping, so a bar is needed exactly where the viewport is
    // still shorter than canvas plus margin.
    l.hScroll = canvas.width() + kCanvasMargin > vw;
    l.vScroll = canvas.height() + kCanvasMargin > vh;
    l.vScrollBar = QRect(vw, top, kScrollBarSize, vh);
    l.hScrollBar = QRect(0, top + vh, vw, kScrollBarSize);
    l.sidePanel = QRect(vw + 20, top, std::max(window.width() - vw - 20, 0), window.height() - top - chrome);
    return l;
}

int CanvasOffset(int canvasLength, int viewportLength, int value) {
    // value is a percentage of the hidden length: canvas 900, viewport 500 and value 50 give -200,
    // and 100 gives -400.
    return -static_cast<int>(std::nearbyint(double(canvasLength - viewportLength) * value / 100.0));
}

int ScrollPageStep(int canvasLength, int designStep) {
    if (canvasLength <= 0) return designStep;
    // A page step is 100 canvas pixels as a percentage: length 800 gives 12.5, rounded to even as
    // 12. From length 20000 it rounds to 0 and the design step is used.
    const int step = static_cast<int>(std::nearbyint(10000.0 / canvasLength));
    return step < 1 ? designStep : step;
}

QSize FitWindowToPicture(QSize picture, int chrome) {
    return BoundedWindowSize(
        {picture.width() + kCanvasMargin + 250, picture.height() + kCanvasMargin + chrome + kTopBandHeight});
}

} // namespace vellumo::exercise::placement
