/*
 * Pins down the scrambled text format and the envelope built on it. ScrambleText shifts character
 * codes by position, downwards with -1 and back up with 0; WriteEnvelope stores a module line and
 * fields in that form, and ReadEnvelope returns them as lines. The bytes on disk are compared as
 * well as the round trip, since a changed shift could still undo itself.
 */
#include "shell/scrambler.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;

namespace {

QByteArray readAll(const QString& path) {
    // A file that cannot be opened reads as empty, just like an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// These bytes freeze the six shift values: every stored project depends on them.
TEST(Scrambler, GoldenBytesOfAWrittenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("z.vpz");
    ASSERT_TRUE(WriteScrambledFile(path, QStringLiteral("<Généré\r\nA")).ok);
    // The first character, 0x3C, is stored as 0x39, three lower. The three é, each 0xE9, become
    // 0xE4, 0xE5 and 0xE7, because the shift follows the position.
    EXPECT_EQ(readAll(path), QByteArray("\x39\x45\xE4\x6D\xE5\x6F\xE7\x08\x09\x3D"));
}

TEST(Scrambler, ReadingUndoesWriting) {
    const QString texts[] = {
        "", "a", "Zone 1||Zone 2||", QStringLiteral("Éléphant œuvre 12 € ¤¤ |:| \\:\\"),
        QStringLiteral("ÿÿÿÿÿÿÿÿÿÿ"), QString("line one\r\nline two\r\n"),
    };
    for (const QString& t : texts) {
        const auto scrambled = ScrambleText(t, -1);
        ASSERT_TRUE(scrambled.has_value()) << t.toStdString();
        EXPECT_EQ(scrambled->size(), t.size());
        EXPECT_EQ(ScrambleText(*scrambled, 0), t) << t.toStdString();
    }
    // A character without a code of its own is treated as a question mark, whereas œ and € above
    // survive the trip.
    EXPECT_EQ(ScrambleText("a→b", 0), ScrambleText("a?b", 0));
}

TEST(Scrambler, EachCharacterDependsOnItsPositionOnly) {
    const auto a = ScrambleText("abcdefghij", -1), b = ScrambleText("abcdeXYZ", -1);
    EXPECT_EQ(a->left(5), b->left(5));
}

TEST(Scrambler, CodeBelowItsShiftFailsAndLeavesTheFileIntact) {
    // The first position subtracts 3, which would take code 1 below zero; the result is no value
    // rather than a wrapped code.
    EXPECT_FALSE(ScrambleText(QString(QChar(1)), -1).has_value());
    QTemporaryDir dir;
    const QString path = dir.filePath("p.vpb");
    ASSERT_TRUE(WriteEnvelope(path, kPresentationModuleLine, {"ok"}).ok);
    const QByteArray before = readAll(path);
    const auto result = WriteEnvelope(path, kPresentationModuleLine, {"bad", QString(QChar(1))});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(readAll(path), before);
}

TEST(Envelope, RoundTripAndHeaderCheck) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.vpb");
    const QStringList fields{"/home/a", QStringLiteral("Titre é"), ""};
    ASSERT_TRUE(WriteEnvelope(path, kExerciseModuleLine, fields).ok);
    const auto lines = ReadEnvelope(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, EnvelopeLines(kExerciseModuleLine, fields));
    EXPECT_TRUE(EnvelopeHeaderMatches(*lines, kExerciseModuleLine));
    EXPECT_FALSE(EnvelopeHeaderMatches(*lines, kPresentationModuleLine));
    // The last field is empty: the plain text ends with the separating CR LF.
    EXPECT_TRUE(ScrambleText(QString::fromLatin1(readAll(path)), 0)->endsWith("\r\n"));
    EXPECT_FALSE(ReadEnvelope(dir.filePath("missing.vpb")).has_value());
}
