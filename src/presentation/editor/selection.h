#pragma once
// The zone or point selected for modification in the window's lists: which
// list was used last and on which row, the picture of the selected zone, the
// position of the selected point, and the command pairs the selection
// enables. The vertices of the selected zone live in the project's canvas
// lists (TraceX, TraceY), which the canvas draws in the highlight colour.

#include "presentation/project/presentationproject.h"

#include <QPoint>
#include <QString>

namespace vellumo::presentation {

// The six command pairs (toolbar button and menu entry) a selection enables.
struct SelectionCommands {
    bool title = false;
    bool text = false;
    bool outline = false;
    bool cutOut = false;
    bool media = false;
    bool merge = false;

    bool operator==(const SelectionCommands&) const = default;
};

// The two lists of the window.
enum class ObjectList { Points, Zones };

struct Selection {
    bool zoneSelected = false;
    bool pointSelected = false;
    // Row of each list last acted on; -1 when the other list was used last.
    int zoneRow = -1;
    int pointRow = -1;
    QString pictureFile;  // the selected zone's picture file name
    QPoint pointPosition; // the selected point, picture pixels
    SelectionCommands enabled;
};

// The vertices of an outline text as the canvas lists hold them: items k and
// k + 1 for k = 0, 2, 4 ... up to the item count minus 3, so every vertex
// once and the closing pair left out.
void SplitOutlineVertices(const QString& outline, QStringList& xs, QStringList& ys);

} // namespace vellumo::presentation
