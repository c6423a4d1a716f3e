/*
 * Reads numbers out of free text: one scan takes the leading number, and the other two functions
 * build on its result, giving plain decimal text or a 16-bit whole number.
 */
#include "exercise/project/projectnumbers.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <limits>

namespace vellumo::exercise {

double LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    // Only the scanned slice is converted, so "12.5px" gives 12.5. An empty slice or a lone sign
    // fails here and gives 0.
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString PlainDecimal(const QString& text) {
    const double value = LeadingNumber(text);
    // Whole numbers (every coordinate the editor writes) stay plain digits.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$")));
}

std::optional<int> LeadingInt16(const QString& text) {
    // Cut toward zero before the range check: "32767.9" passes as 32767, "32768" gives nothing.
    // Text without a number gives 0, not nothing.
    const double value = std::trunc(LeadingNumber(text));
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace vellumo::exercise
