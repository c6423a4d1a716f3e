#pragma once
// The zone merge without its panel: the joined outline, the zones the panel
// offers, and the labels that name the two zones.

#include "presentation/project/presentationproject.h"

#include <QString>

#include <vector>

namespace vellumo::presentation {

// One outline going around the kept zone, back to its first vertex, on to
// the removed zone's first vertex, around that zone and back to its first
// vertex, and closing on the kept zone's first vertex: the bridge between
// the two zones is run both ways and holds no area. Each outline loses its
// closing pair first.
QString MergeOutlines(const QString& kept, const QString& removed);

// A zone the merge panel offers.
struct MergeChoice {
    QString title;
    int zone = -1;
};

// Every zone but the kept one, in list order; none when kept is not a zone
// or there are fewer than two zones.
std::vector<MergeChoice> MergeChoices(const PresentationProject& project, int kept);

// A zone title as the panel shows it: its first 20 characters.
QString MergeLabel(const QString& title);

// The panel's explanation of what the merge keeps and removes.
QString MergeExplanation(const QString& keptTitle, const QString& removedTitle);

} // namespace vellumo::presentation
