/*
 * Packs a fixed text's wording, colour and size into one record and unpacks it again. The encoder
 * escapes and checks nothing, so typed text has to pass FixedTextError first for its record to
 * split back into the same fields.
 */
#include "exercise/project/fixedtext.h"

#include "exercise/project/projectnumbers.h"

#include <QStringList>

namespace vellumo::exercise {

namespace {

const QString kBreak = QStringLiteral("<br />");
constexpr double kSizeStep = 0.75;

} // namespace

FixedTextSpec DecodeFixedTextSpec(const QString& record) {
    const QStringList pieces = record.split(kFixedTextSeparator);
    FixedTextSpec spec;
    spec.fields = static_cast<int>(qMin<qsizetype>(pieces.size(), 3));
    spec.text = pieces.value(0);
    // A piece that is present but empty still replaces the default colour.
    if (pieces.size() > 1) spec.colour = pieces[1];
    if (pieces.size() > 2) spec.size = LeadingNumber(pieces[2]);
    return spec;
}

QString EncodeFixedTextSpec(const FixedTextSpec& spec) {
    return spec.text + kFixedTextSeparator + spec.colour + kFixedTextSeparator + FixedTextSizeText(spec.size);
}

QString FixedTextSizeText(double points) {
    // Fifteen digits hide binary rounding noise, so 0.75 gives "0.75", then ".75" below.
    QString text = QString::number(points, 'g', 15);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString FixedTextFieldFromTyped(const QString& typed) {
    QString field = typed;
    // CR LF goes first; otherwise one such pair would become two breaks.
    field.replace(QStringLiteral("\r\n"), kBreak);
    field.replace(u'\n', kBreak);
    field.replace(u'\r', kBreak);
    return field;
}

QString FixedTextFieldToTyped(const QString& field) {
    return QString(field).replace(kBreak, QStringLiteral("\n"));
}

QString EmptyFixedTextMessage() {
    return QStringLiteral("Vous n'avez pas saisi le texte de cet objet");
}

QString FixedTextError(const QString& typed) {
    if (typed.isEmpty()) return EmptyFixedTextMessage();
    // With colour 800000, a text ending in one backslash would split one character early, moving
    // that backslash to the front of the colour.
    if (typed.contains(kFixedTextSeparator) || typed.endsWith(u'\\'))
        return QStringLiteral("Le texte ne peut pas contenir deux barres obliques inverses (\\\\) "
                              "qui se suivent,\r\nni se terminer par une barre oblique inverse.");
    return {};
}

double StepFixedTextSize(double points, bool up) {
    const double next = points + (up ? kSizeStep : -kSizeStep);
    // Stepping down from 0.75 gives 0, so 0.75 stays.
    return next > 0 ? next : points;
}

} // namespace vellumo::exercise
