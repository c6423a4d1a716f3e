/*
 * Converts between colour texts, whose first pair is red, and integers that hold red in the lowest
 * byte, so hexadecimal forms of the two have their outer pairs swapped.
 */
#include "shell/colors.h"

namespace vellumo::shell {

namespace {

// Reads hexadecimal digits from the start of text up to the first other
// character.
int leadingHex(QStringView text) {
    int value = 0;
    for (const QChar c : text) {
        // The position in this string is the digit's value.
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

int HtmlToColor(const QString& html) {
    const int red = leadingHex(html.left(2));
    const int green = leadingHex(html.mid(2, 2));
    const int blue = leadingHex(html.right(2));
    return red + 256 * green + 65536 * blue;
}

QString ColorHexToHtml(const QString& hex) {
    // Without the padding the pairs would be cut wrongly: "8000" becomes "008000", and "C0FF"
    // becomes "00C0FF", then "FFC000".
    const QString padded = hex.size() < 6 ? QString(6 - hex.size(), u'0') + hex : hex;
    return padded.right(2) + padded.mid(2, 2) + padded.left(2);
}

QString ColorToHex(int value) {
    return QString::number(value, 16).toUpper();
}

QColor ColorValueToQColor(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int QColorToColorValue(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

} // namespace vellumo::shell
