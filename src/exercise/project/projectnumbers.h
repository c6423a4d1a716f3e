#pragma once
// How the exercise project file reads numbers kept as text: the leading
// decimal number of a text, as the file's readers and writer take it.

#include <QString>

#include <optional>

namespace vellumo::exercise {

// The leading decimal number (blanks, sign, digits, an optional fraction);
// 0 when the text starts with none.
double LeadingNumber(const QString& text);
// Its plain decimal form: "." as the point, no blank, no exponent for the
// sizes pictures have ("120" stays "120", "12.50" gives "12.5").
QString PlainDecimal(const QString& text);
// The whole part of the leading number when it fits 16 bits, else nothing.
std::optional<int> LeadingInt16(const QString& text);

} // namespace vellumo::exercise
