/*
 * Converts between the two stored comma-separated place texts and a fixed table of rows, and reads
 * single place texts as numbers. Edges stay texts through loading and storing, so a load followed
 * by a store does not reformat them.
 */
#include "exercise/placement/placebounds.h"

#include "exercise/project/projectnumbers.h"

#include <QStringList>

#include <cmath>

namespace vellumo::exercise::placement {

namespace {

// Pieces 2k and 2k + 1 of one text go to the two edges of row k.
void ReadPairs(const QString& text, PlaceTable& places, QString PlaceTexts::*first,
               QString PlaceTexts::*second) {
    const QStringList pieces = text.split(u',');
    // Halves round to even: three pieces give 0.5, so 0, and the third piece is dropped; five give
    // 1.5, so 2, and row 2 gets a first edge while its second stays "-1".
    const auto last = static_cast<qsizetype>(std::nearbyint(pieces.size() / 2.0 - 1));
    for (qsizetype k = 0; k <= last && k < kMaxObjects; ++k) {
        PlaceTexts& row = places[static_cast<std::size_t>(k)];
        if (2 * k < pieces.size()) row.*first = pieces[2 * k];
        if (2 * k + 1 < pieces.size()) row.*second = pieces[2 * k + 1];
    }
}

} // namespace

PlaceTable LoadPlaceLists(const QString& placesX, const QString& placesY) {
    PlaceTable places;
    if (placesX.isEmpty() || placesY.isEmpty()) return places;
    ReadPairs(placesX, places, &PlaceTexts::left, &PlaceTexts::right);
    ReadPairs(placesY, places, &PlaceTexts::top, &PlaceTexts::bottom);
    return places;
}

std::pair<QString, QString> StorePlaceLists(const PlaceTable& places, int objectCount) {
    QStringList xs, ys;
    for (int i = 0; i < objectCount && i < kMaxObjects; ++i) {
        const PlaceTexts& row = places[static_cast<std::size_t>(i)];
        xs << row.left << row.right;
        ys << row.top << row.bottom;
    }
    return {xs.join(u','), ys.join(u',')};
}

double LeadingValue(const QString& text) {
    return LeadingNumber(text);
}

std::optional<double> WholeValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // Narrowing to single precision is deliberate in the result: "0.1" comes back as about
    // 0.10000000149.
    return static_cast<double>(static_cast<float>(value));
}

bool HasPlace(const PlaceTexts& place) {
    // Compares numbers, not texts, so "-1.0" also means no place.
    return LeadingValue(place.left) != -1;
}

QString PlaceNumberText(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace vellumo::exercise::placement
