/*
 * Turns values stored in an exercise project into text for page markup, style rules and script
 * strings, and works out which media the project uses. The functions share no changing state, so
 * callers may use them in any order. The name and editor text helpers start from HtmlText and then
 * add what their destination needs, so the order of replacements inside them matters.
 */
#include "exercise/pagegen/exercisepagetext.h"

#include "exercise/project/projectnumbers.h"
#include "platform/ansi.h"
#include "shell/paths.h"
#include "shell/webpage.h"

#include <QRegularExpression>

#include <cmath>

namespace vellumo::exercise {

namespace {

int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// v must be 0 to 15, as it indexes the digits unchecked; ShadeColor clamps before calling.
QChar hexDigit(int v) {
    return QChar(QLatin1Char("0123456789ABCDEF"[v]));
}

} // namespace

// Each digit moves on its own, without carry, and stops at F or 0: "8A" with amount 3 gives "BD"
// and "57". A character that is not a hex digit becomes F in the lighter colour and 0 in the
// darker. amount must not be negative.
std::pair<QString, QString> ShadeColor(const QString& colour, int amount) {
    QString lighter, darker;
    for (const QChar c : colour) {
        const int v = hexValue(c);
        if (v < 0) {
            lighter += u'F';
            darker += u'0';
            continue;
        }
        lighter += v > 15 - amount ? QChar(u'F') : hexDigit(v + amount);
        darker += v < amount ? QChar(u'0') : hexDigit(v - amount);
    }
    return {lighter, darker};
}

QString FontSizeToEm(double points) {
    static const std::pair<double, const char*> fixed[] = {{7.5, "0.65"},   {8.25, "0.67"}, {9, "0.76"},
                                                           {9.75, "0.813"}, {10.5, "0.89"}, {11.25, "0.92"}};
    // Exact comparison works here because these sizes are multiples of a quarter, which a double
    // holds exactly.
    for (const auto& [size, factor] : fixed)
        if (points == size) return QString::fromLatin1(factor);
    // Other sizes are scaled and rounded to two decimals: 8 / 11.8 gives 0.68, returned as ".68".
    const double factor = std::round(points / 11.8 * 100.0) / 100.0;
    QString text = QString::number(factor, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    return text;
}

// Goes by the stored names and kinds alone and does not ask whether the files exist, unlike
// ExistingMediaRows.
bool ExerciseMediaFlag(const ExerciseProject& p) {
    if (!p.AudioFile.isEmpty()) return true;
    for (const MobileObject& object : p.MobileObjects) {
        const ObjectKind kind = MobileObjectKind(object.File);
        if (kind == ObjectKind::Audio || kind == ObjectKind::Video) return true;
    }
    for (const FixedObject& object : p.FixedObjects)
        if (object.Kind == QLatin1String("aud") || object.Kind == QLatin1String("vid")) return true;
    return false;
}

QString ExercisePageBase(const ExerciseProject& p) {
    return shell::PageBaseName(p.PageWeb);
}

QString DottedBase(const QString& name) {
    return shell::SiblingName(name, QString());
}

QList<int> ExistingMediaRows(const QString& file, bool video, const ExercisePageInputs& inputs) {
    QList<int> rows;
    const QString base = DottedBase(shell::BareFileName(file));
    // Rows 0 to 2 are the audio extensions, 3 to 5 the video ones. Without a mediaExists callback
    // the list stays empty.
    for (int row = video ? 3 : 0; row < (video ? 6 : 3); ++row)
        if (inputs.mediaExists && inputs.mediaExists(base + shell::MediaExtensions()[row])) rows << row;
    return rows;
}

QString AnsiCharacterReferences(const QString& markup) {
    QString out;
    out.reserve(markup.size());
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (platform::ansiCode(c) >= 0) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair is one character, so both halves make one reference and ++i skips the
        // second: U+1F600 becomes "&#128512;".
        if (c.isHighSurrogate() && i + 1 < markup.size() && markup[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, markup[++i]);
        out += QStringLiteral("&#%1;").arg(static_cast<uint>(code));
    }
    return out;
}

QString EditorMarkupText(const QString& text) {
    QString out = HtmlText(text);
    // Runs on escaped text, so only bare b, i, u and br tags come back; one with attributes stays
    // visible as text.
    static const QRegularExpression kept(QStringLiteral("&lt;(/?[biu]|br ?/?)&gt;"),
                                         QRegularExpression::CaseInsensitiveOption);
    out.replace(kept, QStringLiteral("<\\1>"));
    return out;
}

// An empty colour also matches and is returned as it is, not replaced by the fallback.
QString CssColour(const QString& colour, const QString& fallback) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{0,6}$"));
    return hex.match(colour).hasMatch() ? colour : fallback;
}

QString CssNumber(const QString& text, const QString& fallback) {
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4})?$"));
    return number.match(text).hasMatch() ? text : fallback;
}

QString CssFragment(const QString& text, const QString& allowed) {
    return text == allowed ? text : QString();
}

QString ObjectNameAttribute(const QString& name) {
    QString text = HtmlText(name);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.replace(u'\'', QLatin1String("&#146;"));
}

QString ObjectNameTooltip(const QString& name) {
    // The tooltip shows its text as markup, inside a script string, inside
    // an attribute: each layer gets its own escaping, innermost first.
    QString text = HtmlText(name);
    text.replace(u'\\', QLatin1String("\\\\"));
    // Must come before the single CR and LF replacements, which would turn the pair into two
    // spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(u'\r', QLatin1String(" ")).replace(u'\n', QLatin1String(" "));
    // Must precede the apostrophe step, or the "&" of "&#146;" would be escaped too.
    text.replace(u'&', QLatin1String("&amp;"));
    return text.replace(u'\'', QLatin1String("&#146;"));
}

QString ScriptString(const QString& text) {
    QString out = text;
    // Backslashes go first, or those added by the later steps would be doubled.
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'\'', QLatin1String("\\'"));
    out.replace(u'\r', QLatin1String("\\r"));
    return out.replace(u'\n', QLatin1String("\\n"));
}

QString PlaceList(const QString& stored) {
    // Splitting an empty string yields one empty item, which would reach PlainDecimal.
    if (stored.isEmpty()) return {};
    QStringList values;
    for (const QString& item : stored.split(u','))
        values << PlainDecimal(item);
    return values.join(u',');
}

} // namespace vellumo::exercise
