#pragma once
// The one-line record of a fixed text: its text, colour and size joined by
// two backslashes. The placement window builds it; the window, the editor's
// preview, the project file and the page generator read it.

#include <QString>

namespace vellumo::exercise {

inline const QString kFixedTextSeparator = QStringLiteral("\\\\");
inline const QString kFixedTextDefaultColour = QStringLiteral("800000");
inline constexpr double kFixedTextDefaultSize = 9.0;

struct FixedTextSpec {
    QString text;                             // a page fragment: "<br />" for a line break
    QString colour = kFixedTextDefaultColour; // RRGGBB
    double size = kFixedTextDefaultSize;      // points
    int fields = 0;                           // how many fields the record held (up to 3)
};

// Splits a record at every separator and reads the first three pieces; the
// size is read with "." as the decimal point whatever the locale, text that
// is no number reads as 0. Missing pieces keep the defaults.
FixedTextSpec DecodeFixedTextSpec(const QString& record);
// text, separator, colour, separator, size.
QString EncodeFixedTextSpec(const FixedTextSpec& spec);

// A size as the record writes it: up to 15 significant digits, "." as the
// point, no zero before it below 1 and no trailing zeros ("9", "9.75", ".75").
QString FixedTextSizeText(double points);

// The text field of what the author typed: every line break (CR LF, a lone
// LF as text boxes give it, a lone CR) becomes "<br />".
QString FixedTextFieldFromTyped(const QString& typed);
// The text field back as a text box shows it: "<br />" becomes LF.
QString FixedTextFieldToTyped(const QString& field);

// Why a typed text cannot be stored: "" when it can. Refused: the empty text,
// and a backslash pair or a final backslash, which every reader would take
// for a separator.
QString FixedTextError(const QString& typed);
QString EmptyFixedTextMessage();

// The size after one step of the "+" or "-" button: 0.75 point up or down;
// a size that would not be above 0 leaves it unchanged.
double StepFixedTextSize(double points, bool up);

} // namespace vellumo::exercise
