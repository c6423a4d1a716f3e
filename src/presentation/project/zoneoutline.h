#pragma once
// The stored outline of a zone: "x0,y0,x1,y1,...,xn-1,yn-1,x0,y0" in picture
// pixels, the first vertex repeated at the end, or "," for a zone without
// vertices. Every reader and writer of outlines goes through these functions,
// since the text ends up unchanged in the page's image map.

#include <QPoint>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vellumo::presentation {

// One coordinate as the outline stores it: digits with an optional leading
// "-", nothing else, within the int range.
std::optional<int> ZoneOutlineNumber(QStringView text);

// The vertices of a stored outline. The pairs are read up to the one before
// the last, which closes the polygon and is dropped without being compared
// with the first. "," and "" give no vertex. nullopt when any item is not a
// coordinate ("1,a", "1.5", "1,,2") or the items do not come in pairs.
std::optional<std::vector<QPoint>> DecodeZoneOutline(const QString& outline);

// The vertices of an outline as the outline editor opens it: empty items
// ("10,20,,,30,40", a trailing ",") are skipped, then the rest is read as
// DecodeZoneOutline reads it. nullopt when what is left is not a list of
// integer pairs.
std::optional<std::vector<QPoint>> DecodeZoneOutlineSkippingEmptyItems(const QString& outline);

// The stored text of a vertex list: "," when it is empty.
QString EncodeZoneOutline(const std::vector<QPoint>& vertices);

// What a project or zone file may carry in its outline field: integers
// separated by ",", empty items allowed ("" and "," are outlines too).
bool IsOutlineText(const QString& outline);

// The items of an outline for the page generator: an empty item stays empty
// (nullopt), any other item is read as an integer with blanks around it
// allowed. nullopt for the whole outline when an item is not an integer.
std::optional<std::vector<std::optional<int>>> ReadOutlineItems(const QString& outline);

} // namespace vellumo::presentation
