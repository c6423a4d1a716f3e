// The converter's state machine, driven through a scripted process runner.
#include "deadjournal.h"
#include "fakerunner.h"
#include "media/converterengine.h"
#include "media/waitlist.h"
#include "platform/filewrite.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellumo::media;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;
using vellumo::testing::FakeProcess;
using vellumo::testing::FakeRunner;
using vellumo::testing::IntentLine;
using vellumo::testing::WriteJournal;
using RowState = ConverterEngine::RowState;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<ConversionWaitList>(dir.filePath(QStringLiteral("Vellumo.ini")));
        runner = std::make_shared<FakeRunner>();
        engine = std::make_unique<ConverterEngine>(*list, runner);
    }
    QString source(const QString& name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("source");
        return path;
    }
    QStringList partials() const {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QString name = it.next(); name.contains(QLatin1String("~part"))) found << name;
        return found;
    }

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScopedMessageService service{&messages};
    std::unique_ptr<ConversionWaitList> list;
    std::shared_ptr<FakeRunner> runner;
    std::unique_ptr<ConverterEngine> engine;
};

TEST_F(Engine, OneFileAtATimeWalksTheQueue) {
    const QString r1 = source("a.mp4") + "|webm,ogv";
    const QString r2 = source("b.mp3") + "|ogg,wav";
    list->add(r1);
    list->add(r2);
    engine->NextQueueItem();
    ASSERT_EQ(engine->conversionRequest(), r1);
    EXPECT_EQ(engine->row(3).state, RowState::Pending);
    EXPECT_EQ(engine->row(4).state, RowState::Pending);
    EXPECT_EQ(engine->row(1).state, RowState::NotRequested);
    EXPECT_TRUE(engine->buttons().start && engine->buttons().cancel && !engine->buttons().terminate);

    messages.answers = {vellumo::shell::AnswerNo};
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(2));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Vous avez 2 fichiers en attente de conversion."));
    EXPECT_EQ(engine->conversionMode(), 1);
    EXPECT_EQ(engine->durationText(), QStringLiteral("00:00:10"));
    EXPECT_FALSE(engine->buttons().start);
    EXPECT_FALSE(engine->buttons().terminate);

    FakeProcess* ogv = runner->running()[0];
    FakeProcess* webm = runner->running()[1];
    EXPECT_EQ(webm->spec.arguments,
              (QStringList{"-hide_banner", "-nostdin", "-protocol_whitelist", "file", "-format_whitelist",
                           "mp3,ogg,wav,mov,matroska,flv", "-i", "file:" + dir.filePath("a.mp4"), "-b",
                           "1000k", "-f", "webm", "file:" + engine->partialPath(4), "-y", "-progress",
                           "file:" + engine->progressPath(4)}));
    EXPECT_TRUE(webm->spec.errorLogPath.startsWith(engine->privateFolder()));

    // A second start while the file converts is refused.
    engine->launch();
    EXPECT_FALSE(engine->StartConversions());
    EXPECT_EQ(runner->ffmpeg.size(), 2u);
    EXPECT_EQ(messages.messages.size(), 1u);

    webm->writeProgress("out_time_us=2000000\nout_time=00:00:02.000000\nspeed=2x\nprogress=continue\n"
                        "out_time_us=5000000\nout_time=00:00:05.000000\nspeed=2x\nprogress=continue\n");
    for (int i = 0; i < 3; ++i)
        engine->PollProgress();
    EXPECT_EQ(engine->row(4).percent, 50);
    EXPECT_DOUBLE_EQ(engine->row(4).fraction, 0.5);
    EXPECT_EQ(engine->row(3).percent, 0);

    webm->end(0);
    EXPECT_EQ(engine->row(4).state, RowState::Done);
    // A finished row's bar is full, whatever ffmpeg last reported.
    EXPECT_EQ(engine->row(4).percent, 100);
    EXPECT_DOUBLE_EQ(engine->row(4).fraction, 1.0);
    EXPECT_TRUE(engine->isConverting());
    ogv->end(0);
    EXPECT_EQ(fileBytes(dir.filePath("a.webm")), QByteArray("data"));
    EXPECT_EQ(fileBytes(dir.filePath("a.ogv")), QByteArray("data"));
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_TRUE(QDir(engine->privateFolder()).isEmpty());
    EXPECT_TRUE(engine->log().contains("Conversion en webm terminée\nConversion en ogv terminée\n"
                                       "Conversion terminée"));

    // The finished request left the file; the next one is set up and waits.
    ConversionWaitList reread(list->settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList{r2});
    EXPECT_EQ(engine->conversionRequest(), r2);
    EXPECT_EQ(engine->row(1).state, RowState::Pending);
    EXPECT_TRUE(engine->log().contains("wav\u00A0: non convertible"));
    // Once the waiting file is described (its probe answered) the engine
    // has done all it does on its own: still no third conversion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner->probes == 2 && !runner->probing(); }, 30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runner->ffmpeg.size(), 2u);
    EXPECT_TRUE(engine->buttons().start && engine->buttons().cancel && engine->buttons().terminate);
}

TEST_F(Engine, AutomaticModeStartsTheNextFileAtOnce) {
    list->add(source("a.mp4") + "|ogv");
    list->add(source("b.mp3") + "|ogg");
    list->add(source("c.mp3") + "|ogg");
    engine->NextQueueItem();
    messages.answers = {vellumo::shell::AnswerYes};
    engine->launch();
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Vous avez 3 fichiers"));
    for (const char* out : {"a.ogv", "b.ogg", "c.ogg"}) {
        ASSERT_TRUE(runner->waitRunning(1)) << out;
        runner->running()[0]->end(0);
        EXPECT_TRUE(QFile::exists(dir.filePath(out))) << out;
    }
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(engine->conversionRequest().isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(!engine->buttons().start && !engine->buttons().cancel && engine->buttons().terminate);
}

TEST_F(Engine, FailureKeepsTheRequestAndLeavesNoOutput) {
    struct Case {
        const char* name;
        int code;
        QByteArray written;
        bool normal;
        QByteArray outputDuration = "10.000000\n"; // what is read in the output
        const char* why = "";
        QString target = QStringLiteral("webm");
        QByteArray lastError = "bad.mp4: Invalid data found when processing input";
        bool diskFull = false; // told by ffmpeg: named to the author
    };
    for (const Case& c :
         std::vector<Case>{{"exit code 1", 1, "half", true},
                           {"nothing written", 0, "", true},
                           {"crashed", 0, "half", false},
                           // ffmpeg ends well on a full disk with a cut file: the sound
                           // read in it is shorter than what ffmpeg wrote...
                           {"short output", 0, "half", true, "4.030000\n",
                            "le fichier obtenu est incomplet (4,03 s sur 10,00 s)", QStringLiteral("ogg")},
                           {"unreadable output", 0, "half", true, "N/A\n", "le fichier obtenu est illisible",
                            QStringLiteral("ogg")},
                           // ... and ffmpeg's error output tells it.
                           {"write error told by ffmpeg", 0, "half", true, "10.000000\n",
                            "le fichier obtenu n'a pas pu être écrit en entier", QStringLiteral("webm"),
                            "Error closing file file:bad.~part.webm: No space left on device", true}}) {
        SetUp();
        runner->outputDuration = c.outputDuration;
        messages.messages.clear();
        const QString request = source("bad.mp4") + "|" + c.target;
        list->add(request);
        QSignalSpy finished(engine.get(), &ConverterEngine::queueFinished);
        engine->NextQueueItem();
        engine->launch();
        ASSERT_TRUE(runner->waitRunning(1)) << c.name;
        runner->running()[0]->end(c.code, c.written, "early\nline 1\nline 2\n" + c.lastError + "\n",
                                  c.normal);
        EXPECT_FALSE(QFile::exists(dir.filePath("bad." + c.target))) << c.name;
        EXPECT_TRUE(partials().isEmpty()) << c.name;
        EXPECT_EQ(list->rows(), QStringList{request}) << c.name;
        ASSERT_EQ(messages.messages.size(), 1u) << c.name;
        const QString full = c.diskFull ? QStringLiteral(" Le disque est plein.") : QString();
        EXPECT_EQ(messages.messages[0].prompt,
                  QStringLiteral("La conversion de fichier a échoué !") + full +
                      QStringLiteral("\r\n\r\nbad.mp4\u00A0: gardé dans la file d'attente") +
                      (c.diskFull ? QStringLiteral(" (le disque est plein)") : QString()) +
                      QStringLiteral("\r\n\r\nLe détail figure dans les informations de conversion."));
        EXPECT_EQ(messages.messages[0].title, QStringLiteral("Conversion de fichier"));
        EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconCritical);
        // ffmpeg's last lines say why.
        const QString why = (*c.why ? QStringLiteral("\n  ") + QString::fromUtf8(c.why) : QString()) +
                            (c.diskFull ? QStringLiteral("\n ") + full : QString());
        EXPECT_TRUE(engine->log().contains("Conversion en " + c.target + " impossible" + why +
                                           "\n  line 1\n  line 2\n  " + QString::fromUtf8(c.lastError)))
            << c.name << qPrintable(engine->log());
        EXPECT_FALSE(engine->log().contains("early")) << c.name;
        EXPECT_EQ(finished.size(), 1) << c.name;
        EXPECT_TRUE(engine->conversionRequest().isEmpty()) << c.name;
        engine.reset();
        QString done = request;
        list->remove(done);
    }
}

// The outputs are measured against what ffmpeg reports it wrote, not
// against the source's header: a sound shorter than its clip is whole.
TEST_F(Engine, OutputsAreMeasuredAgainstWhatFfmpegWrote) {
    runner->probeReport = "[FORMAT]\nduration=6.000000\n[/FORMAT]\n";
    runner->outputDuration = "2.060000\n";
    const QString request = source("court.mp4") + "|mp3,ogg";
    list->add(request);
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(2));
    for (FakeProcess* p : runner->running()) {
        p->writtenSeconds = 2.04;
        p->end(0);
    }
    EXPECT_TRUE(engine->log().contains("Conversion en mp3 terminée\nConversion en ogg terminée\n"
                                       "Conversion terminée"))
        << qPrintable(engine->log());
    EXPECT_TRUE(QFile::exists(dir.filePath("court.mp3")));
    EXPECT_TRUE(QFile::exists(dir.filePath("court.ogg")));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(list->count(), 0);
}

// Empty rows of the wait list are no files waiting: a run drops them when it
// starts, whether it starts from the list (Mutaflux) or from a single file
// (Vellumo's converter window).
TEST_F(Engine, EmptyRowsAreDroppedWhenARunStarts) {
    for (const bool fromList : {true, false}) {
        SCOPED_TRACE(fromList ? "from the list" : "from a single file");
        SetUp();
        messages.messages.clear();
        const QString a = source("a.mp3") + "|ogg";
        const QString b = source("b.mp3") + "|ogg";
        ASSERT_TRUE(vellumo::testing::writeBytes(
            list->settingsPath(),
            ("[Conversion]\r\nWaitList=3\r\n0=" + a + "\r\n1=\r\n2=" + b + "\r\n").toUtf8()));
        list->load();
        if (fromList) {
            engine->NextQueueItem();
        } else {
            engine->setConversionRequest(a);
            engine->SetUpCurrentItem();
        }
        messages.answers = {vellumo::shell::AnswerNo};
        engine->launch();
        ASSERT_TRUE(runner->waitRunning(1));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.startsWith("Vous avez 2 fichiers en attente de conversion."))
            << qPrintable(messages.messages[0].prompt);
        ConversionWaitList reread(list->settingsPath());
        reread.load();
        EXPECT_EQ(reread.rows(), (QStringList{a, b}));
        engine.reset();
    }
}

// A single file from the format check was never queued: its failure says
// nothing of the wait list.
TEST_F(Engine, ASingleFileThatFailsIsNotSaidQueued) {
    struct Case {
        const char* name;
        bool unreadable;
        const char* summary;
        const char* note;
    };
    for (const Case& c : {Case{"ffmpeg fails", false, "bad.mp4\u00A0: conversion impossible",
                               "\nLa conversion de fichier a échoué !"},
                          Case{"unreadable source", true, "bad.mp4\u00A0: fichier illisible",
                               "\nLe fichier à convertir ne peut pas être lu."}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        messages.messages.clear();
        const QString bad = source("bad.mp4");
        if (c.unreadable) runner->unreadable = QStringList{bad};
        list->add(source("other.mp3") + "|ogg");
        engine->setConversionRequest(bad + "|webm");
        engine->SetUpCurrentItem();
        if (!c.unreadable) {
            engine->launch();
            ASSERT_TRUE(runner->waitRunning(1));
            runner->running()[0]->end(1, "", "bad.mp4: Invalid data found when processing input\n");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.messages.empty(); }, 5000));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages.back().prompt,
                  QStringLiteral("La conversion de fichier a échoué !\r\n\r\n") + c.summary +
                      QStringLiteral("\r\n\r\nLe détail figure dans les informations de conversion."));
        EXPECT_TRUE(engine->log().contains(QString::fromUtf8(c.note))) << qPrintable(engine->log());
        EXPECT_FALSE(engine->log().contains("file d'attente")) << qPrintable(engine->log());
        engine.reset();
    }
}

// While ffmpeg writes, the partial output's name in the received folder
// becomes a link to a file of the teacher's: the output the converter made
// keeps its file, and the link never takes the output's name (a page would
// then publish the teacher's file under it).
TEST_F(Engine, APartialOutputTurnedIntoALinkNeverTakesTheOutputsName) {
    const QString privateFile = dir.filePath("prive/film.webm");
    QDir().mkpath(dir.filePath("prive"));
    ASSERT_TRUE(vellumo::testing::writeBytes(privateFile, "privé"));
    list->add(source("a.mp4") + "|webm");
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    const QString partial = engine->partialPath(4);
    ASSERT_TRUE(vellumo::testing::writeBytes(partial, "converted"));
    ASSERT_TRUE(QFile::rename(partial, partial + ".ailleurs"));
    ASSERT_TRUE(QFile::link(privateFile, partial));
    runner->running()[0]->end(0, "");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.webm")));
    EXPECT_FALSE(QFileInfo(dir.filePath("a.webm")).isSymLink());
    EXPECT_EQ(fileBytes(privateFile), QByteArray("privé"));
    EXPECT_TRUE(engine->log().contains("le fichier obtenu n'a pas pu prendre son nom"))
        << qPrintable(engine->log());
    EXPECT_EQ(list->count(), 1);
}

TEST_F(Engine, ASourceGoneLeavesTheQueue) {
    const QString gone = source("gone.mp3");
    list->add(gone + "|ogg");
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    QFile::remove(gone);
    runner->running()[0]->end(1, "", "gone.mp3: No such file or directory\n");
    EXPECT_TRUE(engine->log().endsWith("Conversion en ogg impossible\n  gone.mp3: No such file or directory\n"
                                       "Le fichier à convertir n'a pas été trouvé !"));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(list->count(), 0);
}

TEST_F(Engine, RestartAfterCancelIsSetUpAgainAndFollowed) {
    const QString request = source("a.mp4") + "|webm,ogv";
    list->add(request);
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(2));
    QFile part(engine->partialPath(4));
    part.open(QIODevice::WriteOnly);
    part.close();
    engine->cancel();
    EXPECT_TRUE(runner->running().empty());
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_EQ(engine->row(4).percent, 0);
    EXPECT_FALSE(engine->row(4).barVisible);
    EXPECT_TRUE(engine->log().endsWith("Conversion annulée"));
    EXPECT_EQ(list->rows(), QStringList{request});
    EXPECT_TRUE(engine->buttons().start && engine->buttons().terminate);

    // The restart starts at once: ffmpeg describes the file again.
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(2));
    EXPECT_EQ(runner->probes, 1);
    for (FakeProcess* p : runner->running())
        p->end(0);
    EXPECT_EQ(engine->log().count("Informations sur le fichier :"), 2) << qPrintable(engine->log());
    EXPECT_TRUE(QFile::exists(dir.filePath("a.webm")));
    EXPECT_EQ(list->count(), 0);
}

TEST_F(Engine, RequestsThatNameNoTargetAreSkipped) {
    const QString good = source("a.mp4") + "|webm";
    {
        QFile ini(list->settingsPath());
        ini.open(QIODevice::WriteOnly);
        ini.write("[Conversion]\r\nWaitList=2\r\n0=" + source("x.mp4").toUtf8() + "|flac\r\n1=*\r\n");
    }
    list->load();
    list->add(good);
    engine->NextQueueItem();
    EXPECT_EQ(engine->conversionRequest(), good);
    EXPECT_EQ(list->rows(), QStringList{good});
    EXPECT_EQ(engine->log().count("Aucun format à convertir\u00A0: demande ignorée"), 2);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(runner->ffmpeg.empty());
}

// Nobody needs to be at the screen: a failure is logged, the run goes on,
// and the failures are told once when the run stops. A source that ffprobe
// cannot read leaves the queue; another failure keeps its request.
TEST_F(Engine, FailuresAreToldOnceWhenTheRunStops) {
    const QString failing = source("a.mp4") + "|webm";
    const QString damaged = source("b.mp3") + "|ogg";
    const QString good = source("c.mp3") + "|ogg";
    runner->unreadable = QStringList{dir.filePath("b.mp3")};
    for (const QString& r : {failing, damaged, good})
        list->add(r);
    QSignalSpy finished(engine.get(), &ConverterEngine::queueFinished);
    engine->NextQueueItem();
    messages.answers = {vellumo::shell::AnswerYes};
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    runner->running()[0]->end(1, "half", "a.mp4: No space left on device\n");
    EXPECT_EQ(messages.messages.size(), 1u); // the question of the automatic mode only
    ASSERT_TRUE(runner->waitRunning(1));     // b.mp3 is passed over, c.mp3 converts
    EXPECT_EQ(engine->conversionRequest(), good);
    EXPECT_TRUE(
        engine->log().contains("Fichier à convertir : " + dir.filePath("b.mp3") +
                               "\nFormats de sortie : ogg\nConversion en cours\nLe fichier à "
                               "convertir ne peut pas être lu\u00A0: il est retiré de la file d'attente."))
        << qPrintable(engine->log());
    EXPECT_EQ(messages.messages.size(), 1u);
    runner->running()[0]->end(0);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("c.ogg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.ogg")));
    EXPECT_TRUE(partials().isEmpty());
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(
        messages.messages[1].prompt,
        "La conversion de fichier a échoué ! Le disque est plein.\r\n\r\na.mp4\u00A0: gardé dans la file "
        "d'attente (le disque est plein)\r\n"
        "b.mp3\u00A0: fichier illisible, retiré de la file d'attente\r\n\r\n"
        "Le détail figure dans les informations de conversion.");
    ConversionWaitList reread(list->settingsPath());
    reread.load();
    EXPECT_EQ(reread.rows(), QStringList{failing});
}

// One file at a time: a damaged file found when the next file is set up is
// told as soon as the converter waits for the author again.
TEST_F(Engine, OneFileAtATimeTellsADamagedFileWhenItWaits) {
    const QString damaged = source("b.mp3") + "|ogg";
    const QString good = source("c.mp3") + "|ogg";
    runner->unreadable = QStringList{dir.filePath("b.mp3")};
    list->add(damaged);
    list->add(good);
    engine->NextQueueItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.messages.empty(); }, 5000));
    EXPECT_EQ(engine->conversionRequest(), good);
    EXPECT_FALSE(engine->isProbing());
    EXPECT_TRUE(messages.messages[0].prompt.contains("b.mp3\u00A0: fichier illisible"));
    EXPECT_EQ(list->rows(), QStringList{good});
    EXPECT_TRUE(runner->ffmpeg.empty());
}

// A file that starts at once is not probed: ffprobe would start beside
// ffmpeg and take a share of its cores. ffmpeg's own description of the
// file gives the log its facts and the bars their duration, and a file that
// ffmpeg cannot open leaves the queue, as the probe's verdict had it.
TEST_F(Engine, AFileThatStartsAtOnceIsDescribedByFfmpegAlone) {
    runner->ffmpegDescription =
        "[mov,mp4 @ 0x1] a note\nInput #0, mov,mp4,m4a, from 'file:clip.mp4':\n  Metadata:\n"
        "    title           : Stream #0:7: Video: forged, 9x9 [SAR 1:1 DAR 9:9]\n"
        "  Duration: 00:02:05.48, start: 0.000000, bitrate: 88 kb/s\n"
        "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
        "160x120 [SAR 1:1 DAR 4:3], 22 kb/s, 15 fps (default)\n    Metadata:\n      handler_name    : x\n"
        "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp (default)\n"
        "Stream mapping:\n  Stream #0:0 -> #0:0 (h264 (native) -> theora (libtheora))\n";
    const QString damaged = source("abîmé.mp4");
    const QString clip = source("clip.mp4");
    runner->unreadable = QStringList{damaged};
    list->add(damaged + "|webm");
    list->add(clip + "|webm,ogv");
    QSignalSpy finished(engine.get(), &ConverterEngine::queueFinished);
    engine->setConversionMode(2);
    engine->NextQueueItem();
    ASSERT_TRUE(runner->waitRunning(2));
    EXPECT_EQ(runner->probes, 0);
    EXPECT_TRUE(
        engine->log().contains("Fichier à convertir : " + damaged +
                               "\nFormats de sortie : webm\nConversion en cours\nLe fichier à "
                               "convertir ne peut pas être lu\u00A0: il est retiré de la file d'attente.\n"
                               "  abîmé.mp4: Invalid data found when processing input\n"))
        << qPrintable(engine->log());
    FakeProcess* ogv = runner->running()[0];
    ogv->writeProgress("out_time_us=62000000\nprogress=continue\n");
    for (int i = 0; i < 3; ++i)
        engine->PollProgress();
    EXPECT_EQ(engine->durationText(), QStringLiteral("00:02:05"));
    EXPECT_EQ(engine->row(3).percent, 50);
    EXPECT_TRUE(engine->log().endsWith("Conversion en cours\nInformations sur le fichier :\n"
                                       "  Type : h264 (High)\n  Largeur : 160\n  Hauteur : 120\n"
                                       "  Format d'image : 4:3\n  Nom DOS : " +
                                       clip + "\n  Taille : 6 octets\n  Durée : 00:02:05"))
        << qPrintable(engine->log());
    for (FakeProcess* p : runner->running())
        p->end(0);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(runner->probes, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("clip.ogv")));
    EXPECT_EQ(list->count(), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(
        "abîmé.mp4\u00A0: fichier illisible, retiré de la file d'attente"))
        << qPrintable(messages.messages[0].prompt);
}

TEST_F(Engine, WhatTheLogAndTheDurationSayOfOddFiles) {
    // A forged duration is clamped, not converted out of range.
    runner->probeReport = "[FORMAT]\nduration=1e30\n[/FORMAT]\n";
    const QString gone = source("gone.mp3");
    list->add(gone + "|ogg");
    list->add(source("x.mp4") + "|flac");
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    EXPECT_EQ(engine->durationText(), QStringLiteral("999:59:59"));
    runner->outputDuration = "3599999.000000\n";
    // ffmpeg had the source open: deleted meanwhile, it still converts whole.
    QFile::remove(gone);
    runner->running()[0]->end(0);
    EXPECT_TRUE(engine->log().contains("Conversion en ogg terminée\nConversion terminée\u00A0; le fichier à "
                                       "convertir a été supprimé pendant la conversion\n"))
        << qPrintable(engine->log());
    EXPECT_FALSE(engine->log().contains("n'a pas été trouvé"));
    EXPECT_TRUE(QFile::exists(dir.filePath("gone.ogg")));
    // The next request names nothing to convert: no duration of the file
    // before stays beside it.
    EXPECT_TRUE(engine->log().endsWith("demande ignorée"));
    EXPECT_EQ(engine->durationText(), QString());
    EXPECT_EQ(list->count(), 0);
}

// A program the system will not confine to its files starts nothing more of
// the file: what was being written goes, the request stays queued, and the
// log tells the system's refusal, never a fault of the file.
TEST_F(Engine, AProgramThatCannotBeConfinedKeepsTheRequest) {
    struct Case {
        QString program; // refused: the probe, the conversion, the output's duration read
        const char* formats;
    };
    for (const Case& c :
         std::vector<Case>{{"ffprobe", "ogg,webm"}, {"ffmpeg", "ogg,webm"}, {"durée", "ogg"}}) {
        QFile::remove(dir.filePath(QStringLiteral("Vellumo.ini"))); // the case before kept its request
        SetUp();
        messages.messages.clear();
        runner->unconfined = {c.program};
        const QString request = source("clip.mp4") + "|" + c.formats;
        list->add(request);
        QSignalSpy finished(engine.get(), &ConverterEngine::queueFinished);
        engine->NextQueueItem();
        if (c.program != QLatin1String("ffprobe")) engine->launch();
        if (c.program == QStringLiteral("durée")) {
            ASSERT_TRUE(runner->waitRunning(1));
            runner->running()[0]->end(0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000)) << qPrintable(c.program);
        EXPECT_EQ(list->rows(), QStringList{request}) << qPrintable(c.program);
        EXPECT_TRUE(engine->log().contains(
            "\nLe convertisseur n'a pas pu être isolé du reste de vos fichiers (" + FakeRunner::kRefusal +
            ")\u00A0: rien n'a été converti, la demande reste dans la file "
            "d'attente."))
            << qPrintable(engine->log());
        EXPECT_FALSE(engine->log().contains("ne peut pas être lu")) << qPrintable(engine->log());
        if (c.program == QLatin1String("ffprobe")) EXPECT_TRUE(runner->ffmpeg.empty());
        EXPECT_FALSE(QFile::exists(dir.filePath("clip.ogg"))) << qPrintable(c.program);
        EXPECT_TRUE(partials().isEmpty()) << qPrintable(c.program);
        ASSERT_EQ(messages.messages.size(), 1u) << qPrintable(c.program);
        EXPECT_TRUE(messages.messages[0].prompt.contains(
            "clip.mp4\u00A0: convertisseur non isolé, gardé dans la file d'attente"))
            << qPrintable(messages.messages[0].prompt);
    }
}

TEST_F(Engine, OutputNames) {
    struct Case {
        const char* source;
        const char* formats;
        QStringList outputs;
    };
    const std::vector<Case> cases = {
        {"clip.mp4", "ogv", {"clip.ogv"}},
        {"CLIP.MP4", "ogv", {"CLIP.ogv"}},
        {"x.mp4/a.mp4.mp4", "ogv", {"x.mp4/a.mp4.ogv"}},
        {"n 'q\" é ;$()&.mp4", "webm", {"n 'q\" é ;$()&.webm"}},
        {"same.mp4", "mp4,ogv", {"same.ogv"}}, // never written over its source
    };
    for (const Case& c : cases) {
        SetUp();
        const QString src = source(c.source);
        list->add(src + u'|' + c.formats);
        engine->NextQueueItem();
        engine->launch();
        ASSERT_TRUE(runner->waitRunning(size_t(c.outputs.size()))) << c.source;
        for (FakeProcess* p : runner->running())
            p->end(0, "converted");
        for (const QString& out : c.outputs)
            EXPECT_EQ(fileBytes(dir.filePath(out)), QByteArray("converted")) << c.source;
        EXPECT_EQ(fileBytes(src), QByteArray("source")) << c.source;
    }
}

} // namespace

namespace {

// A converter killed on the same file between its partial output's record
// and its identity line: only the record is left, in a journal of a process
// gone, and the partial output when it was made.
void deadConverterRecord(const QString& folder, const QString& source, const QString& format,
                         bool made = false) {
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray partial = QFile::encodeName(QFileInfo(source).completeBaseName() + u'.' +
                                                     vellumo::platform::NewPartialOutputMark() + format);
        const int held = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool recorded = vellumo::platform::RecordTemporary(held, QFile::decodeName(partial)) != 0;
        ::_exit(recorded && (!made || ::openat(held, partial.constData(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) >= 0)
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

// The start after a kill leaves alone the partial output of a conversion at
// work on that file, which ends well: whether a dead converter of another
// id recorded that file's partial output, or a dead journal under this very
// converter's id (an id the system gave again) names the partial output at
// work.
TEST_F(Engine, ADeadJournalLeavesALiveConversionItsOutput) {
    for (const bool sameId : {false, true}) {
        SCOPED_TRACE(sameId ? "a dead journal of its own id naming its partial output"
                            : "a dead converter of another id");
        const QString file = source(sameId ? "b.mp4" : "a.mp4");
        list->add(file + "|webm");
        engine->NextQueueItem();
        engine->launch();
        ASSERT_TRUE(runner->waitRunning(1));
        const QStringList live = partials();
        ASSERT_EQ(live.size(), 1);
        if (sameId)
            WriteJournal(QCoreApplication::applicationPid(),
                         IntentLine(1, dir.path(), QFileInfo(engine->partialPath(4)).fileName()));
        else
            deadConverterRecord(dir.path(), file, "webm");

        vellumo::platform::RemoveRecordedTemporaries();
        EXPECT_EQ(partials(), live);
        runner->running()[0]->end(0);
        EXPECT_EQ(engine->row(4).state, RowState::Done) << qPrintable(engine->log());
        EXPECT_EQ(fileBytes(QFileInfo(file).path() + u'/' + QFileInfo(file).completeBaseName() + ".webm"),
                  QByteArray("data"));
    }
}

// A start reads the journals of the running programs, then a conversion
// begins before it acts on a dead journal under the converter's own id,
// which names the partial output of an earlier conversion of that file: the
// conversion at work writes under a name of its own and ends with its
// output.
TEST_F(Engine, AConversionBegunWhileTheStartCleansUpKeepsItsOutput) {
    list->add(source("a.mp4") + "|webm");
    engine->NextQueueItem();
    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    const QString earlier = QFileInfo(engine->partialPath(4)).fileName();
    engine->cancel();
    ASSERT_TRUE(partials().isEmpty());
    WriteJournal(QCoreApplication::applicationPid(), IntentLine(1, dir.path(), earlier));
    QSemaphore read, go;
    vellumo::platform::testing::SetCleanupHook([&] {
        read.release();
        go.acquire();
    });
    vellumo::platform::TemporariesCleanup cleanup;
    const auto release = qScopeGuard([&] {
        go.release();
        vellumo::platform::testing::SetCleanupHook({});
    });
    ASSERT_TRUE(read.tryAcquire(1, 60000)) << "the clean-up never read the journals";

    engine->launch();
    ASSERT_TRUE(runner->waitRunning(1));
    go.release();
    cleanup.wait();
    runner->running()[0]->end(0);
    EXPECT_EQ(engine->row(4).state, RowState::Done) << qPrintable(engine->log());
    EXPECT_EQ(fileBytes(dir.filePath("a.webm")), QByteArray("data"));
}

// A converter killed once its partial output was made, before its identity
// line: the next start removes that output, of its dead converter's own name.
TEST_F(Engine, APartialOutputMadeWithoutItsIdentityGoesWithItsDeadConverter) {
    deadConverterRecord(dir.path(), source("a.mp4"), "webm", true);
    ASSERT_EQ(partials().size(), 1);
    vellumo::platform::RemoveRecordedTemporaries();
    EXPECT_TRUE(partials().isEmpty()) << qPrintable(partials().join(u' '));
}
