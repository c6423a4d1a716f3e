#pragma once
// The places of the movable objects as the placement window keeps them (24
// rows of four texts) and their stored form: PlacesX holds "left,right" per
// object, PlacesY "top,bottom", the pairs joined by ",". "-1" marks an
// object without a place.

#include "exercise/project/exerciseproject.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vellumo::exercise::placement {

// One place as texts, copied unchanged from and to the stored form.
struct PlaceTexts {
    QString left = QStringLiteral("-1");
    QString top = QStringLiteral("-1");
    QString right = QStringLiteral("-1");
    QString bottom = QStringLiteral("-1");

    bool operator==(const PlaceTexts&) const = default;
};

using PlaceTable = std::array<PlaceTexts, kMaxObjects>;

// Every row without a place, then the pairs of both texts: with n pieces
// (empty ones count, nothing trimmed) the pairs 0 to n/2 - 1 (a half to the
// even neighbour) are read, a missing piece leaving "-1"; pairs past row 23
// are dropped. An empty x or y text leaves every row without a place.
PlaceTable LoadPlaceLists(const QString& placesX, const QString& placesY);

// The two texts of the first objectCount rows; both empty without objects.
std::pair<QString, QString> StorePlaceLists(const PlaceTable& places, int objectCount);

// The two readings of a place text. The leading number (0 when the text
// does not start with one) decides whether an object is placed and where
// its picture is centred; the whole text as a number decides the labels,
// the boxes and the too-small test, and a text that is no number leaves
// that step undone.
double LeadingValue(const QString& text);
std::optional<double> WholeValue(const QString& text);

// Placed unless the left edge reads as -1.
bool HasPlace(const PlaceTexts& place);

// A number as the place lists keep it: whole numbers without a point.
QString PlaceNumberText(double value);

} // namespace vellumo::exercise::placement
