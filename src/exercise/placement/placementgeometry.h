#pragma once
// The placement window's sizes, in pixels: the canvas (the reference picture
// at page width), the first window size, the viewport left for the canvas
// beside the side panel, the scroll bars that give a percentage of the
// overflow, and "Adapter à l'image". The window's chrome above the client
// area (menu bar) is a parameter so the rules can be tested on their own.

#include <QRect>
#include <QSize>
#include <QString>

namespace vellumo::exercise::placement {

inline constexpr int kCanvasMargin = 4;     // between the canvas and its viewport's edge
inline constexpr int kSidePanelWidth = 246; // side panel and scroll bar beside the viewport
inline constexpr int kTopBandHeight = 75;   // tool bar, status labels and the bottom scroll bar
inline constexpr int kViewportTop = 48;     // below the tool bar and the status labels
inline constexpr int kScrollBarSize = 18;
// The smallest window: 11064 x 7695 twips, and the design heights.
inline constexpr QSize kMinimumWindow{738, 513};
inline constexpr int kDesignWindowHeight = 458; // 6870 twips
inline constexpr int kDesignCanvasHeight = 353; // 5295 twips

// PageWidth wide and ValHauteur x PageWidth / ValLargeur high, rounded; a
// reference size that is missing or not positive keeps the design height.
QSize CanvasSize(int pageWidth, const QString& valLargeur, const QString& valHauteur);

// The first size of the window: page width, margins and side panel across;
// picture, bands, margins and chrome down when the canvas is higher than the
// smallest window, else the design height raised to the smallest window.
QSize FirstWindowSize(QSize canvas, int chrome);

// The window size after the minimums.
QSize BoundedWindowSize(QSize window);

// Areas of a window of the given size, in window pixels below the chrome.
struct PlacementLayout {
    QRect viewport;
    bool hScroll = false;
    bool vScroll = false;
    QRect hScrollBar;
    QRect vScrollBar;
    QRect sidePanel;
};
PlacementLayout LayOutWindow(QSize window, QSize canvas, int chrome);

// Where the canvas's left (or top) edge lies for a scroll value 0..100.
int CanvasOffset(int canvasLength, int viewportLength, int value);
// The page step of a scroll bar over a canvas length: 10000 / length
// rounded; below 1 the design step stays.
int ScrollPageStep(int canvasLength, int designStep);

// "Adapter à l'image": the window fitted to the reference picture's own
// size (not the canvas), then bounded by the minimums.
QSize FitWindowToPicture(QSize picture, int chrome);

} // namespace vellumo::exercise::placement
