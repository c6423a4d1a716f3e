/*
 * Joins the outlines of two zones into one closed outline, and supplies the choices and the French
 * wording shown for a merge. The functions share no state and leave the project as it is; a choice
 * carries its zone's index, so zones with the same title stay distinct.
 */
#include "presentation/editor/zonemerge.h"

#include "presentation/editor/selection.h"

#include <QStringList>

namespace vellumo::presentation {

QString MergeOutlines(const QString& kept, const QString& removed) {
    QStringList xs, ys;
    SplitOutlineVertices(kept, xs, ys);
    if (!xs.isEmpty()) {
        xs << xs.first();
        ys << ys.first();
    }
    // Index of the removed zone's first vertex, since the second split appends to the same lists.
    // Kept A B C and removed D E F give A B C A D E F D, and the return adds the closing A. Zero
    // means the kept outline had no vertex.
    const qsizetype bridge = xs.size();
    SplitOutlineVertices(removed, xs, ys);
    // Back on the removed zone's first vertex before the way home, so that
    // the bridge between the zones is run twice and encloses nothing.
    if (bridge > 0 && xs.size() > bridge) {
        xs << xs[bridge];
        ys << ys[bridge];
    }
    if (xs.isEmpty()) return QStringLiteral(",");
    QString outline;
    for (qsizetype r = 0; r < xs.size(); ++r)
        outline += xs[r] + u',' + ys[r] + u',';
    return outline + xs.first() + u',' + ys.first();
}

std::vector<MergeChoice> MergeChoices(const PresentationProject& project, int kept) {
    std::vector<MergeChoice> choices;
    const int count = project.Zones.size();
    if (kept < 0 || kept >= count || count < 2) return choices;
    for (int k = 0; k < count; ++k)
        if (k != kept) choices.push_back({project.Zones[k].Title, k});
    return choices;
}

QString MergeLabel(const QString& title) {
    return title.left(20);
}

QString MergeExplanation(const QString& keptTitle, const QString& removedTitle) {
    return QStringLiteral("Titre, texte, image et fichier audio de la zone ") + MergeLabel(keptTitle) +
           QStringLiteral(" seront conservés.\r\n\r\nLa zone ") + MergeLabel(removedTitle) +
           QStringLiteral(" sera supprimée.");
}

} // namespace vellumo::presentation
