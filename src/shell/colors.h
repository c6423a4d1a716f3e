#pragma once
// Colour texts and colour values. A colour text is six hexadecimal digits
// in red, green, blue order without "#" ("FF0000" is red); a colour value is
// the integer red + 256 * green + 65536 * blue that projects and settings of
// the other platform carry.

#include <QColor>
#include <QString>

#include <array>

namespace vellumo::shell {

// The colour value of a colour text. Each pair of digits is read up to its
// first character that is not a hexadecimal digit; an empty or unreadable
// pair counts 0, so "" is black.
int HtmlToColor(const QString& html);

// The colour text of a colour value written in hexadecimal the way the other
// platform writes it (blue, green, red, no leading zeros): "FF" gives "FF0000".
QString ColorHexToHtml(const QString& hex);

// The hexadecimal text of a colour value, upper case, no leading zeros.
QString ColorToHex(int value);

QColor ColorValueToQColor(int value);
int QColorToColorValue(const QColor& color);

// The four drawing colours of the presentation editor, keys of section
// "Preferences" of the settings file, with their defaults, in the order of
// the preferences window's rows.
inline const QString kPreferencesSection = QStringLiteral("Preferences");
inline const std::array<QString, 4> kPreferenceColorKeys = {
    QStringLiteral("PtNormalColor"), QStringLiteral("PtHighlightColor"), QStringLiteral("ZLNormalColor"),
    QStringLiteral("ZLHighlightColor")};
inline const std::array<QString, 4> kPreferenceColorDefaults = {
    QStringLiteral("FF0000"), QStringLiteral("00FF00"), QStringLiteral("000000"), QStringLiteral("00FF00")};

} // namespace vellumo::shell
