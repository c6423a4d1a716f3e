/*
 * Splits an outline text into parallel lists of x and y items, still as text.
 */
#include "presentation/editor/selection.h"

#include <QStringList>

namespace vellumo::presentation {

void SplitOutlineVertices(const QString& outline, QStringList& xs, QStringList& ys) {
    const QStringList items = outline.split(u',');
    // The item count is signed: under three items the bound is negative and nothing is added.
    for (qsizetype k = 0; k <= items.size() - 3; k += 2) {
        xs << items[k];
        ys << items[k + 1];
    }
}

} // namespace vellumo::presentation
