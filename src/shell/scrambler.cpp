/*
 * Turns project text into its stored bytes and back. Writing joins the header and field lines,
 * shifts the text and hands the bytes to a whole-file write; reading takes the same steps in
 * reverse and ends in a list of lines. Both directions meet in ScrambleText, so they undo each
 * other only while they share the same shifts and code page. Failures travel up as nullopt or as a
 * FileWriteResult.
 */
#include "shell/scrambler.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"

#include <QFile>

#include <array>

namespace vellumo::shell {

namespace {

// These six values fix the stored form of every project and zone file: they
// can never change.
constexpr int kStartShift = 3;
constexpr std::array<int, 5> kCycle = {2, 5, 1, 4, 3};

// Position 0 stands outside the cycle, which starts at position 1: positions 0 to 6 get 3, 2, 5,
// 1, 4, 3, 2.
int shiftAt(qsizetype position) {
    return position == 0 ? kStartShift : kCycle[(position - 1) % 5];
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

std::optional<QString> ScrambleText(const QString& text, int direction) {
    const QByteArray plain = platform::toAnsi(text);
    QString out;
    out.resize(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int code = static_cast<unsigned char>(plain[i]);
        const int shifted = direction == -1 ? code - shiftAt(i) : code + shiftAt(i);
        // Failing rather than wrapping round keeps the shift reversible: when writing, code 2
        // passes at position 1 (2 - 2 = 0) but fails at position 2 (2 - 5 = -3).
        if (shifted < 0 || shifted > 255) return std::nullopt;
        out[i] = platform::ansiChar(static_cast<unsigned char>(shifted));
    }
    return out;
}

std::optional<QByteArray> ScrambledFileBytes(const QString& text, QString* error) {
    const auto scrambled = ScrambleText(text, -1);
    if (!scrambled) {
        if (error)
            *error = QStringLiteral("Le texte contient un caractère de contrôle qui ne peut pas être "
                                    "enregistré. Le fichier n'a pas été modifié.");
        return std::nullopt;
    }
    return platform::toAnsi(*scrambled);
}

FileWriteResult WriteScrambledFile(const QString& path, const QString& text) {
    QString error;
    const std::optional<QByteArray> bytes = ScrambledFileBytes(text, &error);
    if (!bytes || !platform::WriteFileWhole(path, *bytes, &error)) return {false, error};
    return {true, {}};
}

QString ProjectFileTooLargeText() {
    return QStringLiteral("Ce fichier est trop volumineux pour être un document ") + kProgramTitle +
           QStringLiteral("\u00A0: il dépasse %1 Mo et n'a pas été lu.").arg(kMaxProjectFileBytes >> 20);
}

std::optional<QString> ReadScrambledFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProjectFileBytes) return std::nullopt;
    return ScrambleText(platform::fromAnsi(file.readAll()), 0);
}

QStringList EnvelopeLines(const QString& moduleLine, const QStringList& fieldLines) {
    QStringList lines{kEnvelopeGenerator, moduleLine, kEnvelopeNoHandEdit, kEnvelopeConsequences};
    lines += fieldLines;
    return lines;
}

FileWriteResult WriteEnvelope(const QString& path, const QString& moduleLine, const QStringList& fieldLines) {
    return WriteScrambledFile(path, EnvelopeLines(moduleLine, fieldLines).join(kCrLf));
}

std::optional<QStringList> ReadEnvelope(const QString& path) {
    const auto text = ReadScrambledFile(path);
    if (!text) return std::nullopt;
    return text->split(kCrLf);
}

// The whole content is unscrambled before its first line is compared, so one byte shifted past 255
// anywhere gives false, even behind a matching header.
bool IsEnvelope(const QByteArray& bytes) {
    const auto text = ScrambleText(platform::fromAnsi(bytes), 0);
    return text && text->section(kCrLf, 0, 0) == kEnvelopeGenerator;
}

bool EnvelopeHeaderMatches(const QStringList& lines, const QString& moduleLine) {
    return lines.size() >= 2 && lines[0] == kEnvelopeGenerator && lines[1] == moduleLine;
}

// An empty line splits into one empty piece, which is dropped, so it gives no rows; "a;b;" with
// separator ";" gives a and b.
QStringList ListRows(const QString& line, const QString& separator) {
    QStringList pieces = line.split(separator);
    pieces.removeLast();
    return pieces;
}

} // namespace vellumo::shell
