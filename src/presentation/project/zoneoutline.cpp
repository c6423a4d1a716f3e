#include "presentation/project/zoneoutline.h"

#include <QStringList>

#include <limits>

namespace vellumo::presentation {

std::optional<int> ZoneOutlineNumber(QStringView text) {
    qsizetype i = 0;
    if (text.startsWith(u'-')) i = 1;
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (text.startsWith(u'-')) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// The vertices of an outline's items (x, y pairs, the last pair closing the
// outline), or nothing when an item is not a number or one is unpaired.
std::optional<std::vector<QPoint>> decodeItems(const QStringList& items) {
    if (items.size() % 2 != 0) return std::nullopt;
    std::vector<int> numbers;
    numbers.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items) {
        const std::optional<int> n = ZoneOutlineNumber(item);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    std::vector<QPoint> vertices;
    for (std::size_t i = 0; i + 3 < numbers.size(); i += 2)
        vertices.emplace_back(numbers[i], numbers[i + 1]);
    return vertices;
}

} // namespace

std::optional<std::vector<QPoint>> DecodeZoneOutline(const QString& outline) {
    if (outline.isEmpty() || outline == u",") return std::vector<QPoint>{};
    return decodeItems(outline.split(u','));
}

std::optional<std::vector<QPoint>> DecodeZoneOutlineSkippingEmptyItems(const QString& outline) {
    return decodeItems(outline.split(u',', Qt::SkipEmptyParts));
}

QString EncodeZoneOutline(const std::vector<QPoint>& vertices) {
    if (vertices.empty()) return QStringLiteral(",");
    QString text;
    for (const QPoint& v : vertices)
        text += QString::number(v.x()) + u',' + QString::number(v.y()) + u',';
    return text + QString::number(vertices.front().x()) + u',' + QString::number(vertices.front().y());
}

bool IsOutlineText(const QString& outline) {
    // Items separated by commas, each empty or an optionally negative whole
    // number. A scan rather than a pattern: traced outlines run to tens of
    // thousands of items, past what a backtracking match can hold.
    bool itemStart = true;
    bool afterSign = false;
    for (const QChar c : outline) {
        if (c == u',') {
            if (afterSign) return false;
            itemStart = true;
        } else if (c == u'-' && itemStart) {
            itemStart = false;
            afterSign = true;
        } else if (c >= u'0' && c <= u'9') {
            itemStart = false;
            afterSign = false;
        } else {
            return false;
        }
    }
    return !afterSign;
}

std::optional<std::vector<std::optional<int>>> ReadOutlineItems(const QString& outline) {
    std::vector<std::optional<int>> items;
    for (const QString& part : outline.split(u',')) {
        if (part.isEmpty()) {
            items.emplace_back();
            continue;
        }
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
        items.emplace_back(v);
    }
    return items;
}

} // namespace vellumo::presentation
