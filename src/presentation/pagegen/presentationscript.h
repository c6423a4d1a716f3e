#pragma once
// The presentation script: the text of the .js file that the page loads,
// with the functions its markup calls, the point tracking and, on its last
// line, the image-map highlighting script.

#include "presentation/project/presentationproject.h"

#include <QString>

namespace vellumo::presentation {

// The script text; its lines end with CR LF except the last one, the
// highlighting script (the file adds the final line end: WritePageFile).
QString BuildPresentationScript(const PresentationProject& project);

// The image-map highlighting script on one line. It starts by itself once
// the page's elements exist, takes every picture of class "mapper" that uses
// an image map, and draws the hovered polygon area over the picture on a
// canvas. Options come from the picture's other classes: "noborder" (no
// outline), "iopacityNN" (opacity in percent of every area at rest),
// "icolorRRGGBB" (colour of the areas).
QString ImageMapScript();

} // namespace vellumo::presentation
