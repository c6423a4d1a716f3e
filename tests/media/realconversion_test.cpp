// Real conversions with Debian's ffmpeg and ffprobe on media made by the
// test, through the engine and through the convert_queue driver.
#include "../common/fulldisk.h"
#include "../common/namingmedia.h"
#include "../common/openwatch.h"
#include "media/converterengine.h"
#include "media/waitlist.h"
#include "mediafixtures.h"
#include "platform/filewrite.h"
#include "platform/landlock.h"
#include "shell/heldplace.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "testutil.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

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

    // The broken file, which ffprobe cannot read: reported once at the end,
    // nothing left beside it, its request gone with its note.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.webm"))));
    EXPECT_TRUE(engine.log().contains(QStringLiteral("Le fichier à convertir ne peut pas être lu")));
    EXPECT_TRUE(engine.log().contains(QStringLiteral("Invalid data found")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(
        messages.messages[0].prompt.startsWith(QStringLiteral("La conversion de fichier a échoué !")));
    EXPECT_TRUE(messages.messages[0].prompt.contains(
        QStringLiteral("bad.mp4\u00A0: fichier illisible, retiré de la file d'attente")));
    ConversionWaitList reread(list.settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList());

    EXPECT_EQ(leftovers(dir.path()), QStringList());
    // 3 sources and 3 outputs beside the settings file: nothing else appeared.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^(?!Vellumo\\.ini)"))).size(), 6)
        << qPrintable(files.join(u' '));
    EXPECT_EQ(leftovers(engine.privateFolder()), QStringList());
}

// Runs the real programs; each time an ffmpeg ends, and before the engine
// hears of it, afterFfmpeg gets the output it wrote. The outputs are read
// as the default runner reads them, or by ffprobe (the base runner's way).
class HookedRunner : public ProcessRunner {
public:
    explicit HookedRunner(std::function<void(const QString& output)> afterFfmpeg, bool ownReader = true)
        : m_afterFfmpeg(std::move(afterFfmpeg)), m_ownReader(ownReader) {}
    std::unique_ptr<MediaProcess> startDurationRead(const QString& path) override {
        return m_ownReader ? DefaultProcessRunner()->startDurationRead(path)
                           : ProcessRunner::startDurationRead(path);
    }
    std::unique_ptr<MediaProcess> start(const ProcessSpec& spec) override {
        auto inner = DefaultProcessRunner()->start(spec);
        const qsizetype y = spec.arguments.indexOf(QStringLiteral("-y"));
        if (!spec.program.endsWith(QLatin1String("ffmpeg")) || y <= 0) return inner;
        return std::make_unique<Hooked>(std::move(inner), spec.arguments[y - 1].mid(5), m_afterFfmpeg);
    }

private:
    class Hooked : public MediaProcess {
    public:
        Hooked(std::unique_ptr<MediaProcess> inner, const QString& output,
               const std::function<void(const QString&)>& afterFfmpeg)
            : m_inner(std::move(inner)) {
            connect(m_inner.get(), &MediaProcess::finished, this,
                    [this, output, afterFfmpeg](int code, bool normal) {
                        afterFfmpeg(output);
                        emit finished(code, normal);
                    });
        }
        bool isRunning() const override { return m_inner->isRunning(); }
        void kill() override { m_inner->kill(); }
        QByteArray output() const override { return m_inner->output(); }

    private:
        std::unique_ptr<MediaProcess> m_inner;
    };
    std::function<void(const QString&)> m_afterFfmpeg;
    bool m_ownReader;
};

// The disk keeps only the first half of each output while ffmpeg ends
// well, reporting the whole time it wrote (a full disk that ffmpeg does not
// notice).
std::shared_ptr<ProcessRunner> cutOutputRunner(bool ownReader) {
    return std::make_shared<HookedRunner>(
        [](const QString& output) {
            QFile f(output);
            f.resize(f.size() / 2);
        },
        ownReader);
}

// Runs the queue in automatic mode until it stops; false when it never does.
bool runQueue(ConverterEngine& engine) {
    QSignalSpy done(&engine, &ConverterEngine::queueFinished);
    engine.setConversionMode(2);
    engine.NextQueueItem();
    return done.wait(240000);
}

// A received clip queued for conversion, then replaced by a link to the
// teacher's private video, or its folder by a link to hers, or the clip by a
// pipe: at the run the converter opens the folder it was queued from and
// the file, following no link, and refuses each without reading anything
// of the private video (the kernel tells every opening of it, by any
// process). The ordinary clip queued after them still converts.
TEST(RealConversion, AQueuedClipTurnedIntoALinkIsRefusedUnread) {
    QTemporaryDir dir;
    const QString privateFolder = dir.filePath(QStringLiteral("Vidéos"));
    const QString privateVideo = privateFolder + QStringLiteral("/perso.mp4");
    QDir().mkpath(privateFolder);
    ASSERT_EQ(MakeClip(privateVideo), QString());
    ASSERT_EQ(MakeClip(privateFolder + QStringLiteral("/clip.mp4")), QString());
    const QString received = dir.filePath(QStringLiteral("recu"));
    const QString linkedFolder = dir.filePath(QStringLiteral("recu-lie"));
    QDir().mkpath(received);
    QDir().mkpath(linkedFolder);
    const QString linked = received + QStringLiteral("/clip.mp4");
    const QString inLinkedFolder = linkedFolder + QStringLiteral("/clip.mp4");
    const QString pipe = received + QStringLiteral("/tube.mp4");
    const QString ordinary = received + QStringLiteral("/ordinaire.mp4");
    for (const QString& clip : {linked, inLinkedFolder, ordinary})
        ASSERT_EQ(MakeClip(clip), QString());
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    for (const QString& clip : {linked, inLinkedFolder, pipe, ordinary})
        ASSERT_TRUE(list.add(clip + QStringLiteral("|webm")));
    // Days later, the names lead elsewhere.
    ASSERT_TRUE(QFile::remove(linked));
    ASSERT_TRUE(QFile::link(privateVideo, linked));
    ASSERT_TRUE(QDir(linkedFolder).removeRecursively());
    ASSERT_TRUE(QFile::link(privateFolder, linkedFolder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    OpenWatch privateWatch(privateVideo), folderWatch(privateFolder + QStringLiteral("/clip.mp4"));
    ASSERT_TRUE(privateWatch.watching() && folderWatch.watching());
    ConverterEngine engine(list);
    ASSERT_TRUE(runQueue(engine)) << qPrintable(engine.log());

    EXPECT_FALSE(privateWatch.opened());
    EXPECT_FALSE(folderWatch.opened());
    const QString log = engine.log();
    EXPECT_EQ(
        log.count(QStringLiteral("Le fichier à convertir est un lien vers un autre fichier, ou son dossier "
                                 "passe par un lien\u00A0: il n'a été ni lu ni converti.")),
        2)
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Le fichier à convertir n'est pas un fichier ordinaire\u00A0: il n'a été ni lu ni converti.")))
        << qPrintable(log);
    EXPECT_EQ(QDir(privateFolder).entryList(QDir::Files), (QStringList{"clip.mp4", "perso.mp4"}));
    EXPECT_FALSE(QFile::exists(received + QStringLiteral("/clip.webm")));
    EXPECT_FALSE(QFile::exists(received + QStringLiteral("/tube.webm")));
    EXPECT_EQ(ProbeFacts(received + QStringLiteral("/ordinaire.webm")).codecs, QStringLiteral("vp9,opus"));
    EXPECT_EQ(leftovers(received), QStringList());
    // Refused, they leave the queue, and are told when the run stops.
    ConversionWaitList reread(list.settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral(
        "clip.mp4\u00A0: lien vers un autre fichier, non lu\r\nclip.mp4\u00A0: lien vers un autre "
        "fichier, non lu\r\ntube.mp4\u00A0: pas un fichier ordinaire, non lu")))
        << qPrintable(messages.messages[0].prompt);
}

// ffmpeg ends well but the output lacks the end of what it wrote (a full
// disk does that): the output never takes its final name and the request
// stays.
TEST(RealConversion, AnOutputShorterThanWhatFfmpegWroteIsNoConversion) {
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    struct Case {
        const char* name;
        std::shared_ptr<ProcessRunner> runner;
        bool fullDisk;
        QString source = QStringLiteral("chant.mp3");
        QString target = QStringLiteral("ogg");
        // A video output is held to the bytes ffmpeg wrote, a sound output to
        // the time.
        bool video = false;
    };
    const auto cut = cutOutputRunner;
    for (const Case& c :
         {Case{"output cut, read by ffprobe", cut(false), false},
          Case{"output cut, read by the default runner", cut(true), false},
          Case{"output cut, mp3 read by the default runner", cut(true), false, QStringLiteral("chant.ogg"),
               QStringLiteral("mp3")},
          Case{"output cut, webm", cut(true), false, QStringLiteral("chant.mp4"), QStringLiteral("webm"),
               true},
          Case{"output cut, ogv", cut(true), false, QStringLiteral("chant.mp4"), QStringLiteral("ogv"), true},
          Case{"output cut, mp4", cut(true), false, QStringLiteral("chant.mkv"), QStringLiteral("mp4"), true},
          Case{"full disk", DefaultProcessRunner(), true},
          Case{"full disk, mp3", DefaultProcessRunner(), true, QStringLiteral("chant.ogg"),
               QStringLiteral("mp3")},
          Case{"full disk, webm", DefaultProcessRunner(), true, QStringLiteral("chant.mp4"),
               QStringLiteral("webm")},
          Case{"full disk, ogv", DefaultProcessRunner(), true, QStringLiteral("chant.mp4"),
               QStringLiteral("ogv")}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir settings;
        FullDisk disk;
        if (c.fullDisk) {
            ASSERT_TRUE(disk.mounted());
        }
        const QString source = disk.path() + u'/' + c.source;
        if (c.source.endsWith(QLatin1String(".mp4")) || c.source.endsWith(QLatin1String(".mkv"))) {
            ASSERT_EQ(MakeClip(source, 4), QString());
        } else {
            ASSERT_EQ(MakeTone(source, 4), QString());
        }
        if (c.fullDisk) {
            disk.fill();
        }
        ConversionWaitList list(settings.filePath(QStringLiteral("Vellumo.ini")));
        const QString request = source + u'|' + c.target;
        ASSERT_TRUE(list.add(request));
        messages.messages.clear();
        ConverterEngine engine(list, c.runner);
        ASSERT_TRUE(runQueue(engine)) << qPrintable(engine.log());
        EXPECT_TRUE(engine.log().contains(QStringLiteral("Conversion en ") + c.target +
                                          QStringLiteral(" impossible")))
            << qPrintable(engine.log());
        if (c.video && !c.fullDisk) {
            EXPECT_TRUE(engine.log().contains(QRegularExpression(
                QStringLiteral("le fichier obtenu est incomplet \\([\\d\\s\\x{202f}\\x{a0}]+ "
                               "octets sur [\\d\\s\\x{202f}\\x{a0}]+\\)"))))
                << qPrintable(engine.log());
        } else if (!c.fullDisk) {
            EXPECT_TRUE(engine.log().contains(QRegularExpression(
                QStringLiteral("le fichier obtenu est incomplet \\([12],\\d\\d s sur [34],\\d\\d s\\)"))))
                << qPrintable(engine.log());
        }
        EXPECT_FALSE(engine.log().contains(QStringLiteral("terminée")));
        EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("/chant.") + c.target));
        EXPECT_EQ(leftovers(disk.path()), QStringList());
        list.load();
        EXPECT_EQ(list.rows(), QStringList{request});
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(
            c.source + QStringLiteral("\u00A0: gardé dans la file d'attente")));
        // A full disk is named; a cut output on a disk with room is not.
        EXPECT_EQ(messages.messages[0].prompt.startsWith(
                      QString::fromUtf8("La conversion de fichier a échoué ! Le disque est plein.\r\n\r\n") +
                      c.source +
                      QStringLiteral("\u00A0: gardé dans la file d'attente (le disque est plein)")),
                  c.fullDisk)
            << qPrintable(messages.messages[0].prompt);
    }
}

// A long sound replaced by a short one under the same name while it
// converts: the outputs, of the former sound, are dropped, and the request
// stays for the new one.
TEST(RealConversion, ASourceReplacedWhileItConvertsKeepsNoOutputAndItsRequest) {
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("chant.mp3"));
    const QString replacement = dir.filePath(QStringLiteral("nouveau.mp3"));
    ASSERT_EQ(MakeTone(source, 6), QString());
    ASSERT_EQ(MakeTone(replacement, 1), QString());
    const QByteArray newSound = fileBytes(replacement);
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    const QString request = source + QStringLiteral("|ogg,wav");
    ASSERT_TRUE(list.add(request));
    // When the first ffmpeg has ended, and before the engine hears of it,
    // another file takes the source's place, as when the author saves a new
    // recording under the same name during the conversion.
    bool replaced = false;
    const auto runner = std::make_shared<HookedRunner>([&](const QString&) {
        if (!std::exchange(replaced, true))
            replaced = QFile::remove(source) && QFile::rename(replacement, source);
    });
    ConverterEngine engine(list, runner);
    ASSERT_TRUE(runQueue(engine)) << qPrintable(engine.log());
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(
        engine.log().contains(QStringLiteral("le fichier à convertir a été remplacé pendant la conversion")))
        << qPrintable(engine.log());
    EXPECT_FALSE(engine.log().contains(QStringLiteral("Conversion terminée"))) << qPrintable(engine.log());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("chant.ogg"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("chant.wav"))));
    EXPECT_EQ(fileBytes(source), newSound);
    EXPECT_EQ(leftovers(dir.path()), QStringList());
    list.load();
    EXPECT_EQ(list.rows(), QStringList{request});
}

// The outputs last what went into them, not what the source's header
// claims: a clip whose sound stops before its picture, a VBR mp3 whose
// header tells twice its length. The video outputs of such a clip hold what
// ffmpeg wrote. Every output is kept, and the request leaves the list.
TEST(RealConversion, OutputsLastingWhatWentIntoThemAreKept) {
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("court.mp4"));
    const QString vbr = dir.filePath(QStringLiteral("vbr.mp3"));
    const QString video = dir.filePath(QStringLiteral("video.mkv"));
    ASSERT_EQ(MakeClipWithShortSound(clip, 6, 2), QString());
    ASSERT_EQ(MakeClipWithShortSound(video, 3, 1), QString());
    ASSERT_EQ(MakeXinglessVbrMp3(vbr), QString());
    // What the headers claim, the way the converter's probe reads them.
    EXPECT_NEAR(ProbeFacts(clip).duration, 6.0, 0.1);
    EXPECT_GT(ProbeFacts(vbr).duration, 25.0);
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    ASSERT_TRUE(list.add(clip + QStringLiteral("|mp3,ogg")));
    ASSERT_TRUE(list.add(vbr + QStringLiteral("|ogg")));
    ASSERT_TRUE(list.add(video + QStringLiteral("|mp4,webm")));
    ConverterEngine engine(list);
    QSignalSpy ended(&engine, &ConverterEngine::fileEnded);
    ASSERT_TRUE(runQueue(engine)) << qPrintable(engine.log());
    EXPECT_FALSE(engine.log().contains(QStringLiteral("impossible"))) << qPrintable(engine.log());
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(ended.size(), 3);
    for (const QList<QVariant>& file : ended)
        EXPECT_TRUE(file[0].toBool());
    const struct {
        const char* name;
        const char* codec;
        double seconds;
    } outputs[] = {{"court.mp3", "mp3", 2.0},
                   {"court.ogg", "vorbis", 2.0},
                   {"vbr.ogg", "vorbis", 15.0},
                   {"video.mp4", "h264,aac", 3.0},
                   {"video.webm", "vp9,opus", 3.0}};
    for (const auto& o : outputs) {
        const MediaFacts facts = ProbeFacts(dir.filePath(QString::fromUtf8(o.name)));
        EXPECT_EQ(facts.codecs, QString::fromUtf8(o.codec)) << o.name;
        EXPECT_NEAR(facts.duration, o.seconds, 0.2) << o.name;
    }
    list.load();
    EXPECT_EQ(list.rows(), QStringList());
    EXPECT_EQ(leftovers(dir.path()), QStringList());
}

// Cameras and editors often start a clip's sound a little after its
// picture, and some clips have none. Through the queue driver, every output
// of such clips is kept: the sound ones last the whole clip (the delay kept
// as silence, silence alone for a clip without sound), the video ones hold
// what ffmpeg wrote; the requests leave the list and the run ends well.
TEST(RealConversion, ClipsWhoseSoundStartsLateOrNeverKeepEveryOutput) {
    QTemporaryDir dir;
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString driver = binPath(QStringLiteral("convert_queue"));
    const struct {
        const char* name;
        double soundStart; // negative: no sound
    } clips[] = {{"tôt", 0.02}, {"tard", 0.8}, {"plus tard", 2}, {"muet", -1}};
    for (const auto& c : clips) {
        const QString clip = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".mov"));
        ASSERT_EQ(MakeClipWithSoundFrom(clip, 6, c.soundStart), QString());
        EXPECT_NEAR(ProbeFacts(clip).soundStart, c.soundStart, 0.01) << c.name;
        QProcess add;
        add.setProcessEnvironment(env);
        add.start(driver, {QStringLiteral("add"), clip, QStringLiteral("mp3,ogg,webm,ogv")});
        ASSERT_TRUE(add.waitForFinished());
        ASSERT_EQ(add.exitCode(), 0);
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(driver, {QStringLiteral("run")});
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("impossible"))) << qPrintable(out);
    EXPECT_EQ(out.count(QStringLiteral("Conversion terminée")), 4) << qPrintable(out);
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        const bool sound = c.soundStart >= 0;
        const struct {
            const char* extension;
            QString codecs;
        } outputs[] = {{"mp3", QStringLiteral("mp3")},
                       {"ogg", QStringLiteral("vorbis")},
                       {"webm", sound ? QStringLiteral("vp9,opus") : QStringLiteral("vp9")},
                       {"ogv", sound ? QStringLiteral("theora,vorbis") : QStringLiteral("theora")}};
        for (const auto& o : outputs) {
            const MediaFacts facts =
                ProbeFacts(dir.filePath(QString::fromUtf8(c.name) + u'.' + QString::fromUtf8(o.extension)));
            EXPECT_EQ(facts.codecs, o.codecs) << o.extension;
            EXPECT_NEAR(facts.duration, 6.0, 0.2) << o.extension;
        }
    }
    QProcess listing;
    listing.setProcessEnvironment(env);
    listing.start(driver, {QStringLiteral("list")});
    ASSERT_TRUE(listing.waitForFinished());
    EXPECT_TRUE(listing.readAllStandardOutput().isEmpty());
    EXPECT_EQ(leftovers(dir.path()), QStringList());
}

// The settings file cannot be written when a conversion ends (a full
// disk): the outputs are kept, the author is told that the request is
// still queued, the run passes it by and ends, and convert_queue says it
// failed.
TEST(RealConversion, AFinishedRequestThatCannotLeaveTheListIsTold) {
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("chant.wav"));
    ASSERT_EQ(MakeTone(tone), QString());
    const QString request = tone + QStringLiteral("|ogg");
    {
        SCOPED_TRACE("engine");
        vellumo::shell::ScriptedMessages messages;
        vellumo::shell::ScopedMessageService service(&messages);
        FullDisk settings;
        ASSERT_TRUE(settings.mounted());
        ConversionWaitList list(settings.path() + QStringLiteral("/Vellumo.ini"));
        ASSERT_TRUE(list.add(request));
        settings.fill(0);
        ConverterEngine engine(list);
        QSignalSpy ended(&engine, &ConverterEngine::fileEnded);
        ASSERT_TRUE(runQueue(engine)) << qPrintable(engine.log());
        EXPECT_TRUE(
            engine.log().contains(QStringLiteral("Conversion terminée\nLa demande de conversion du fichier "
                                                 "chant.wav n'a pas pu être retirée de la file d'attente")))
            << qPrintable(engine.log());
        EXPECT_EQ(ProbeFacts(dir.filePath(QStringLiteral("chant.ogg"))).codecs, QStringLiteral("vorbis"));
        ASSERT_EQ(ended.size(), 1);
        EXPECT_FALSE(ended[0][0].toBool());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral(
            "Converti, mais resté dans la file d'attente\u00A0:\r\n\r\nchant.wav\r\n\r\nLe fichier "
            "de réglages ne peut pas être enregistré\u00A0:\r\nla conversion sera refaite à la prochaine "
            "conversion des fichiers en attente.")))
            << qPrintable(messages.messages[0].prompt);
        list.load();
        EXPECT_EQ(list.rows(), QStringList{request});
        QFile::remove(dir.filePath(QStringLiteral("chant.ogg")));
    }
    {
        SCOPED_TRACE("convert_queue");
        FullDisk config;
        ASSERT_TRUE(config.mounted());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        const QString driver = binPath(QStringLiteral("convert_queue"));
        QProcess add;
        add.setProcessEnvironment(env);
        add.start(driver, {QStringLiteral("add"), tone, QStringLiteral("ogg")});
        ASSERT_TRUE(add.waitForFinished());
        ASSERT_EQ(add.exitCode(), 0);
        config.fill(0);
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(driver, {QStringLiteral("run")});
        ASSERT_TRUE(run.waitForFinished(240000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_EQ(run.exitCode(), 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(QStringLiteral("n'a pas pu être retirée de la file d'attente")))
            << qPrintable(out);
        EXPECT_EQ(out.count(QStringLiteral("Conversion en ogg terminée")), 1) << qPrintable(out);
    }
}

// An mp3 that carries its cover picture: the audio targets get the sound only.
TEST(RealConversion, AudioTargetsCarryNoPicture) {
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    const QString song = dir.filePath(QStringLiteral("chanson.mp3"));
    ASSERT_EQ(MakeTone(tone), QString());
    ASSERT_EQ(RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("color=c=red:s=64x64"), QStringLiteral("-frames:v"),
                         QStringLiteral("1"), cover}),
              QString());
    ASSERT_EQ(
        RunFfmpeg({QStringLiteral("-i"), tone, QStringLiteral("-i"), cover, QStringLiteral("-map"),
                   QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
                   QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-c:v"),
                   QStringLiteral("copy"), QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"),
                   QStringLiteral("-id3v2_version"), QStringLiteral("3"), song}),
        QString());
    ASSERT_EQ(ProbeFacts(song).codecs, QStringLiteral("mp3,png"));
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    ASSERT_TRUE(list.add(song + QStringLiteral("|ogg")));
    ASSERT_TRUE(list.add(tone + QStringLiteral("|mp3")));
    ConverterEngine engine(list);
    ASSERT_TRUE(runQueue(engine));
    EXPECT_EQ(ProbeFacts(dir.filePath(QStringLiteral("chanson.ogg"))).codecs, QStringLiteral("vorbis"))
        << qPrintable(engine.log());
    EXPECT_EQ(ProbeFacts(dir.filePath(QStringLiteral("tone.mp3"))).codecs, QStringLiteral("mp3"));
}

// The pids of the running ffmpeg programs whose parent is pid.
QList<qint64> ffmpegChildren(qint64 pid) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number) continue;
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(status.readAll());
        if (text.startsWith(QLatin1String("Name:\tffmpeg\n")) &&
            text.contains(QStringLiteral("\nPPid:\t%1\n").arg(pid)))
            found << child;
    }
    return found;
}

bool alive(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A killed child not yet reaped by anyone shows as a zombie.
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

QStringList converterFolders() {
    return QDir(vellumo::shell::GetTempFolder()).entryList({QStringLiteral("convert-*")}, QDir::Dirs);
}

// The converter killed in the middle of a conversion: its ffmpeg ends with
// it, and the next start removes the private folder it left.
TEST(RealConversion, AKilledConverterTakesItsFfmpegAlong) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("long.mp4"));
    ASSERT_EQ(MakeClip(clip, 120, QStringLiteral("320x240")), QString());
    ConversionWaitList shared;
    ASSERT_TRUE(shared.add(clip + QStringLiteral("|webm")));
    const QStringList before = converterFolders();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(binPath(QStringLiteral("convert_queue")), {QStringLiteral("run")});
    ASSERT_TRUE(run.waitForStarted());
    QList<qint64> children;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(children = ffmpegChildren(run.processId())).isEmpty(); }, 60000));
    QStringList left = converterFolders();
    for (const QString& f : before)
        left.removeAll(f);
    ASSERT_EQ(left.size(), 1);
    // Its partial output, under a name of its own.
    QString partial;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList found =
                QDir(dir.path())
                    .entryList({QStringLiteral("long.~part-%1-*.webm").arg(run.processId())}, QDir::Files);
            partial = found.isEmpty() ? QString() : dir.filePath(found[0]);
            return !partial.isEmpty() && QFileInfo(partial).size() > 0;
        },
        60000));
    ::kill(pid_t(run.processId()), SIGKILL);
    run.waitForFinished();
    for (qint64 child : children)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive(child); }, 10000)) << child;

    EXPECT_TRUE(QFileInfo::exists(vellumo::shell::GetTempFolder() + u'/' + left[0]));
    ConverterEngine next(shared);
    vellumo::platform::RemoveRecordedTemporaries();
    EXPECT_FALSE(QFileInfo::exists(vellumo::shell::GetTempFolder() + u'/' + left[0]));
    // The partial output it was writing goes with it.
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_TRUE(QFileInfo::exists(next.privateFolder()));
    QString done = clip + QStringLiteral("|webm");
    shared.remove(done);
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

// A received file that names the teacher's video for ffmpeg to read in its
// place (a playlist, a manifest, a concatenation list), under a media
// file's name, queued and worked off: described by ffprobe first (one file
// at a time) or converted at once (automatic). Neither program reads her
// video (the kernel tells every opening of it), nothing is made, and the
// refusal is told in the list, the request leaving the queue. The text that
// names the refusal comes only from ffmpeg's own refusal to read such a
// kind, whatever else stands in its way.
struct NamingFile {
    const char* name;
    const char* file;
    const char* formats;
    QByteArray (*text)(const QString& url);
    bool automatic;
};

void PrintTo(const NamingFile& c, std::ostream* out) {
    *out << c.name;
}

class NamingFiles : public ::testing::TestWithParam<NamingFile> {};

// Her video, and a received folder beside it.
struct HerVideoBeside {
    QTemporaryDir dir;
    QString hers = dir.filePath(QStringLiteral("Vidéos/perso.mp4"));
    QString received = dir.filePath(QStringLiteral("recu"));
    // "" once both are there.
    QString made = QDir().mkpath(dir.filePath(QStringLiteral("Vidéos"))) && QDir().mkpath(received)
                       ? MakeClip(hers)
                       : QStringLiteral("no folders");
};

TEST_P(NamingFiles, AreRefusedUnreadAndLeaveTheQueue) {
    const NamingFile& c = GetParam();
    const HerVideoBeside place;
    ASSERT_EQ(place.made, QString());
    const QTemporaryDir& dir = place.dir;
    const QString& hers = place.hers;
    const QString& received = place.received;
    const QString file = received + u'/' + QLatin1String(c.file);
    ASSERT_TRUE(writeBytes(file, c.text(QStringLiteral("file:") + hers)));
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    const QString request = file + u'|' + QLatin1String(c.formats);
    ASSERT_TRUE(list.add(request));

    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    OpenWatch herWatch(hers);
    ASSERT_TRUE(herWatch.watching());
    ConverterEngine engine(list);
    QSignalSpy done(&engine, &ConverterEngine::queueFinished);
    engine.setConversionMode(c.automatic ? 2 : 1);
    engine.NextQueueItem();
    // Described, the file waits for the author's start unless it was refused.
    if (c.automatic)
        ASSERT_TRUE(done.wait(240000)) << qPrintable(engine.log());
    else
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isProbing(); }, 60000)) << qPrintable(engine.log());
    EXPECT_EQ(done.size(), 1) << qPrintable(engine.log());

    EXPECT_FALSE(herWatch.opened());
    const QString log = engine.log();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Le fichier à convertir n'est pas un fichier audio ou vidéo que le convertisseur accepte (c'est "
        "peut-être une liste de lecture qui nomme d'autres fichiers)\u00A0: il n'a pas été converti et il "
        "est "
        "retiré de la file d'attente.")))
        << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("/proc/self/fd/"))) << qPrintable(log);
    EXPECT_EQ(QDir(received).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.file)});
    ConversionWaitList reread(list.settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(QLatin1String(c.file) +
                                                     QStringLiteral("\u00A0: pas un fichier audio ou vidéo "
                                                                    "accepté, retiré de la file d'attente")))
        << qPrintable(messages.messages[0].prompt);
}

INSTANTIATE_TEST_SUITE_P(
    RealConversion, NamingFiles,
    ::testing::Values(NamingFile{"HlsAsMp4Described", "clip.mp4", "webm", HlsPlaylist, false},
                      NamingFile{"HlsAsMp4Converted", "clip.mp4", "webm", HlsPlaylist, true},
                      NamingFile{"DashAsMp4Described", "clip.mp4", "ogv", DashManifest, false},
                      NamingFile{"DashAsMp4Converted", "clip.mp4", "ogv", DashManifest, true},
                      NamingFile{"ConcatAsMp3Converted", "chant.mp3", "ogg", ConcatList, true},
                      NamingFile{"HlsAsOggDescribed", "chant.ogg", "mp3", HlsPlaylist, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind of file the program takes is still described by ffprobe and
// converted by ffmpeg, one file at a time as the author starts each.
TEST(RealConversion, EveryKindTheProgramTakesIsDescribedAndConverted) {
    QTemporaryDir dir;
    struct Kind {
        QString source;
        QString target;
        QString codecs; // of the output, read by ffprobe
    };
    const QList<Kind> kinds{{"son.mp3", "ogg", "vorbis"},     {"son.ogg", "mp3", "mp3"},
                            {"son.wav", "mp3", "mp3"},        {"film.mp4", "webm", "vp9,opus"},
                            {"film.webm", "mp4", "h264,aac"}, {"film.ogv", "mp4", "h264,aac"},
                            {"film.flv", "mp4", "h264,aac"}};
    ConversionWaitList list(dir.filePath(QStringLiteral("Vellumo.ini")));
    for (const Kind& kind : kinds) {
        const QString path = dir.filePath(kind.source);
        const bool sound = kind.source.startsWith(QLatin1String("son"));
        ASSERT_EQ(sound ? MakeTone(path) : MakeFilm(path), QString()) << kind.source.toStdString();
        ASSERT_TRUE(list.add(path + u'|' + kind.target));
    }
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    ConverterEngine engine(list);
    engine.setConversionMode(1);
    QSignalSpy ended(&engine, &ConverterEngine::fileEnded);
    engine.NextQueueItem();
    for (const Kind& kind : kinds) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isProbing(); }, 60000)) << kind.source.toStdString();
        EXPECT_EQ(engine.durationText(), QStringLiteral("00:00:01")) << qPrintable(engine.log());
        const int before = int(ended.size());
        ASSERT_TRUE(engine.StartConversions()) << qPrintable(engine.log());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() > before; }, 240000))
            << qPrintable(engine.log());
        EXPECT_TRUE(ended.last().at(0).toBool()) << qPrintable(engine.log());
        const QString output = dir.filePath(kind.source.section(u'.', 0, 0) + u'.' + kind.target);
        EXPECT_EQ(ProbeFacts(output).codecs, kind.codecs) << output.toStdString();
    }
}

// What the kernel forbids a program started on a file, whatever that
// program is told: ffmpeg asked outright to read a playlist as one, which
// names a video outside what it was handed, cannot open that video, nor
// write a file it was not handed; handed the video itself, it converts it.
TEST(RealConversion, AConfinedProgramReachesOnlyTheFilesItIsHanded) {
    if (vellumo::platform::LandlockAbi() < 1) GTEST_SKIP() << "this kernel offers no Landlock";
    const HerVideoBeside place;
    ASSERT_EQ(place.made, QString());
    const QTemporaryDir& dir = place.dir;
    const QString& hers = place.hers;
    const QString& received = place.received;
    ASSERT_TRUE(
        writeBytes(received + QStringLiteral("/clip.m3u8"), HlsPlaylist(QStringLiteral("file:") + hers)));

    struct Run {
        int code = -1;
        QString errors;
        qint64 written = -1;
    };
    // ffmpeg on input (an opened file, read as kind when given), its sound
    // into an opened output, or into output by name when given.
    const auto convert = [&](const QString& input, const QString& kind, const QString& output = {}) {
        const vellumo::shell::Descriptor in(
            ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC));
        const vellumo::shell::Descriptor out(
            ::open(QFile::encodeName(received + QStringLiteral("/son.ogg")).constData(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ProcessSpec spec;
        spec.program = FindMediaTool(QStringLiteral("ffmpeg"));
        spec.arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin")};
        if (!kind.isEmpty()) spec.arguments << QStringLiteral("-f") << kind;
        spec.arguments << QStringLiteral("-i")
                       << QStringLiteral("file:") + vellumo::shell::OpenedDescriptorName(in.fd)
                       << QStringLiteral("-vn") << QStringLiteral("-f") << QStringLiteral("ogg")
                       << QStringLiteral("-y")
                       << (output.isEmpty()
                               ? QStringLiteral("file:") + vellumo::shell::OpenedDescriptorName(out.fd)
                               : output);
        spec.errorLogPath = dir.filePath(QStringLiteral("erreurs.txt"));
        const std::unique_ptr<MediaProcess> ffmpeg = DefaultProcessRunner()->start(spec);
        QSignalSpy finished(ffmpeg.get(), &MediaProcess::finished);
        Run run;
        if (!finished.wait(120000)) return run;
        run.code = finished.first().at(0).toInt();
        run.errors = QString::fromUtf8(fileBytes(spec.errorLogPath));
        run.written = QFileInfo(received + QStringLiteral("/son.ogg")).size();
        return run;
    };

    OpenWatch herWatch(hers);
    ASSERT_TRUE(herWatch.watching());
    const Run playlist = convert(received + QStringLiteral("/clip.m3u8"), QStringLiteral("hls"));
    EXPECT_NE(playlist.code, 0) << qPrintable(playlist.errors);
    EXPECT_TRUE(playlist.errors.contains(QStringLiteral("Failed to open segment")))
        << qPrintable(playlist.errors);
    EXPECT_EQ(playlist.written, 0);
    EXPECT_FALSE(herWatch.opened());

    const QString byName = received + QStringLiteral("/autre.ogg");
    const Run unhanded = convert(hers, QString(), byName);
    EXPECT_NE(unhanded.code, 0) << qPrintable(unhanded.errors);
    EXPECT_FALSE(QFileInfo::exists(byName));

    const Run handed = convert(hers, QString());
    EXPECT_EQ(handed.code, 0) << qPrintable(handed.errors);
    EXPECT_EQ(ProbeFacts(received + QStringLiteral("/son.ogg")).codecs, QStringLiteral("vorbis"));
}

} // namespace
