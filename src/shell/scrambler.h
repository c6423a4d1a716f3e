#pragma once
// The reversible per-character shift that project and zone files are stored
// through, and the envelope (four header lines, then the field lines) that
// both project files share. The shift only keeps casual readers out; it is
// no protection.

#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo::shell {

inline const QString kEnvelopeGenerator = QStringLiteral("<Généré par OskeltTool>");
inline const QString kEnvelopeNoHandEdit = QStringLiteral("<Ne pas modifier ce fichier à la main.>");
inline const QString kEnvelopeConsequences =
    QStringLiteral("<Cela pourrait avoir des conséquences inattendues sur votre projet>");
inline const QString kPresentationModuleLine = QStringLiteral("<Module Interact>");
inline const QString kExerciseModuleLine = QStringLiteral("<Module Drag&Drop>");

// Direction -1 subtracts each position's shift (writing), any other value adds
// it (reading). A character outside the code page counts as '?'. When a code
// leaves 0..255 the whole call fails.
std::optional<QString> ScrambleText(const QString& text, int direction);

struct FileWriteResult {
    bool ok = false;
    QString error; // French, for a message box
};

// Scrambles text (direction -1) and writes it whole; on any failure the file
// that was there stays as it was.
FileWriteResult WriteScrambledFile(const QString& path, const QString& text);
// The bytes WriteScrambledFile writes for text; nullopt when it would fail,
// with the reason in error.
std::optional<QByteArray> ScrambledFileBytes(const QString& text, QString* error = nullptr);
// The largest project file the program reads. A project file holds text
// only: at most 51 zones and 101 points (presentation) or 24 movable and 24
// fixed objects (exercise), each a title and a text typed in the editor,
// its pictures and media kept beside it in img and media, never inside.
// Even 200 KB for each of those rows, its markup included, stays far below;
// and an opening needs several times the file's size while it decodes and
// splits it, so a larger file is refused before a byte of it is read.
inline constexpr qint64 kMaxProjectFileBytes = qint64(32) << 20;
// Why a project file larger than that was not opened.
QString ProjectFileTooLargeText();

// Reads the whole file and unscrambles it; nullopt when unreadable, larger
// than kMaxProjectFileBytes, or when the content cannot be unscrambled.
std::optional<QString> ReadScrambledFile(const QString& path);

// The envelope: header lines, then fieldLines, joined by CR LF with none
// after the last.
QStringList EnvelopeLines(const QString& moduleLine, const QStringList& fieldLines);
FileWriteResult WriteEnvelope(const QString& path, const QString& moduleLine, const QStringList& fieldLines);
// All lines of the file, header included, split on CR LF; nullopt as above.
std::optional<QStringList> ReadEnvelope(const QString& path);
bool EnvelopeHeaderMatches(const QStringList& lines, const QString& moduleLine);
// Whether bytes, a project file as read, begin as the envelope this program
// writes (the current layout, whatever the file's name).
bool IsEnvelope(const QByteArray& bytes);

// The rows of a list line: every piece but the last, since each row ends
// with the separator and the last piece is what follows the final one.
QStringList ListRows(const QString& line, const QString& separator);

// Reads the lines of a project file by index: a line the file lacks leaves
// its field as it was.
struct EnvelopeFields {
    const QStringList& lines;
    bool has(int index) const { return index < lines.size(); }
    QString at(int index) const { return lines.value(index); }
    template <typename Apply> void take(int index, Apply apply) const {
        if (has(index)) apply(lines[index]);
    }
    void into(int index, QString& field) const {
        take(index, [&](const QString& value) { field = value; });
    }
};

} // namespace vellumo::shell
