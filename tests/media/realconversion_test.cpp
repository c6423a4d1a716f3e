// Real conversions with Debian's ffmpeg and ffprobe on media made by the
// test, through the engine and through the convert_queue driver.
#include "media/converterengine.h"
#include "media/waitlist.h"
#include "mediafixtures.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo::media;
using namespace vellumo::testing;

namespace {

QStringList leftovers(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext())
        if (const QString name = it.next(); name.contains(QLatin1String("~"))) found << name;
    return found;
}

TEST(RealConversion, QueueOfOddNamesAndABrokenFile) {
    QTemporaryDir dir;
    // Blanks, quotes, accents and shell characters: argument lists pass
    // them through untouched.
    const QString tone = dir.filePath(QStringLiteral("chant d'été \"1\" ;$(x)&.mp3"));
    const QString clip = dir.filePath(QStringLiteral("Clip ;`echo`&.MP4"));
    const QString bad = dir.filePath(QStringLiteral("bad.mp4"));
    ASSERT_EQ(MakeTone(tone), QString());
    ASSERT_EQ(MakeClip(clip), QString());
    {
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        f.write("this is no video\n");
    }
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    ASSERT_TRUE(list.add(tone + QStringLiteral("|ogg,wav")));
    ASSERT_TRUE(list.add(bad + QStringLiteral("|webm")));
    ASSERT_TRUE(list.add(clip + QStringLiteral("|webm,ogv")));

    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    ConverterEngine engine(list);
    engine.setConversionMode(2);
    QSignalSpy done(&engine, &ConverterEngine::queueFinished);
    int lastPercent = -1;
    QObject::connect(&engine, &ConverterEngine::changed, [&] {
        if (engine.row(4).state != ConverterEngine::RowState::NotRequested)
            lastPercent = engine.row(4).percent;
    });
    engine.NextQueueItem();
    ASSERT_TRUE(done.wait(240000)) << qPrintable(engine.log());

    const MediaFacts ogg = ProbeFacts(dir.filePath(QStringLiteral("chant d'été \"1\" ;$(x)&.ogg")));
    EXPECT_EQ(ogg.codecs, QStringLiteral("vorbis"));
    EXPECT_NEAR(ogg.duration, 1.0, 0.2);
    const MediaFacts webm = ProbeFacts(dir.filePath(QStringLiteral("Clip ;`echo`&.webm")));
    EXPECT_EQ(webm.codecs, QStringLiteral("vp9,opus"));
    EXPECT_NEAR(webm.duration, 1.0, 0.2);
    const MediaFacts ogv = ProbeFacts(dir.filePath(QStringLiteral("Clip ;`echo`&.ogv")));
    EXPECT_EQ(ogv.codecs, QStringLiteral("theora,vorbis"));
    EXPECT_GE(lastPercent, 95);

    // The broken file: reported, nothing left beside it, its request kept.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.webm"))));
    EXPECT_TRUE(engine.log().contains(QStringLiteral("Conversion en webm impossible")));
    EXPECT_TRUE(engine.log().contains(QStringLiteral("Invalid data found")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, QStringLiteral("La conversion de fichier a échoué !"));
    ConversionWaitList reread(list.settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList{bad + QStringLiteral("|webm")});

    EXPECT_EQ(leftovers(dir.path()), QStringList());
    // 3 sources and 3 outputs beside the settings file: nothing else appeared.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^(?!Vellumo\\.ini)"))).size(), 6)
        << qPrintable(files.join(u' '));
    EXPECT_EQ(leftovers(engine.privateFolder()), QStringList());
}

TEST(RealConversion, DriverRunsTheSharedQueue) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("vidéo.mp4"));
    ASSERT_EQ(MakeClip(clip), QString());
    const QString driver = binPath(QStringLiteral("convert_queue"));
    QProcess add;
    add.start(driver, {QStringLiteral("add"), clip, QStringLiteral("ogv")});
    ASSERT_TRUE(add.waitForFinished());
    ASSERT_EQ(add.exitCode(), 0);
    QProcess refused;
    refused.start(driver,
                  {QStringLiteral("add"), dir.filePath(QStringLiteral("a|b.mp4")), QStringLiteral("ogv")});
    ASSERT_TRUE(refused.waitForFinished());
    EXPECT_EQ(refused.exitCode(), 2);

    QProcess run;
    run.start(driver, {QStringLiteral("run")});
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Conversion en ogv terminée"))) << qPrintable(out);
    EXPECT_EQ(ProbeFacts(dir.filePath(QStringLiteral("vidéo.ogv"))).codecs, QStringLiteral("theora,vorbis"));

    QProcess listing;
    listing.start(driver, {QStringLiteral("list")});
    ASSERT_TRUE(listing.waitForFinished());
    EXPECT_TRUE(listing.readAllStandardOutput().isEmpty());
}

} // namespace
