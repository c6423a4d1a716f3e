// The conversion wait list on the shared settings file, and the presence
// locks of the two programs.
#include "../common/fulldisk.h"
#include "media/presence.h"
#include "media/waitlist.h"
#include "platform/inifile.h"
#include "testutil.h"
#include "threadtime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::media;
using vellumo::platform::IniFile;

namespace {

// The bytes go out as given, without text mode, so "\r\n" reaches the disk unchanged, and f closes
// at the return.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("Vellumo.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The count comes from WaitList and the rows from the keys "0", "1" and so on below it. A gap
// within the count stays as an empty row, so "c|ogg" keeps its place at index 2. " 2 fichiers"
// counts as 2, "deux" as 0, and a count of 999999999999 ends after the two rows that are there
// instead of adding empty ones.
TEST(WaitList, LoadTable) {
    struct Case {
        const char* name;
        QByteArray ini;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"no file", {}, {}},
        {"no section", "[Module1]\r\nMediaPath=/m\r\n", {}},
        {"missing middle key",
         "[Conversion]\r\nWaitList=3\r\n0=a|ogg\r\n2=c|ogg\r\n",
         {"a|ogg", "", "c|ogg"}},
        {"count with a word",
         "[conversion]\r\nwaitlist= 2 fichiers\r\n0=a|ogg\r\n1=b|ogg\r\n",
         {"a|ogg", "b|ogg"}},
        {"letters", "[Conversion]\r\nWaitList=deux\r\n0=a|ogg\r\n", {}},
        {"keys beyond the count", "[Conversion]\r\nWaitList=1\r\n0=a|ogg\r\n1=old|ogg\r\n", {"a|ogg"}},
        {"absurd count",
         "[Conversion]\r\nWaitList=999999999999\r\n0=a|ogg\r\n1=b|ogg\r\n",
         {"a|ogg", "b|ogg"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // A null QByteArray, from the {} in the table, marks the case without a file; an empty but
        // non-null text would still be written.
        const QString path = c.ini.isNull() ? dir.filePath(QStringLiteral("none.ini")) : writeIni(dir, c.ini);
        ConversionWaitList list(path);
        list.load();
        EXPECT_EQ(list.rows(), c.rows) << c.name;
    }
}

// The section is missing at first, so the first add appends it after [Module1] with key 0; the
// second adds key 1 and raises the count to 2. Equal requests are not merged.
TEST(WaitList, AddCreatesTheSectionAndKeepsDuplicates) {
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[Module1]\r\nMediaPath=/m\r\n");
    ConversionWaitList list(path);
    list.load();
    ASSERT_TRUE(list.add(QStringLiteral("/a.mp3|ogg")));
    ASSERT_TRUE(list.add(QStringLiteral("/a.mp3|ogg")));
    EXPECT_EQ(
        readBytes(path),
        QByteArray(
            "[Module1]\r\nMediaPath=/m\r\n[Conversion]\r\nWaitList=2\r\n0=/a.mp3|ogg\r\n1=/a.mp3|ogg\r\n"));
}

// Removing takes out each row equal to the request, case included, and closes the gap. From A, B,
// B, C the request for B leaves A, C: C moves from key 3 to key 1, key 2 goes and the count drops
// to 2. The old key 3 stays with its text, beyond the count, where load() does not look.
TEST(WaitList, RemoveTable) {
    struct Case {
        const char* name;
        QString request;
        QStringList rows;
        QByteArray section;
    };
    const QByteArray start = "[Conversion]\r\nWaitList=4\r\n0=A|ogg\r\n1=B|ogg\r\n2=B|ogg\r\n3=C|ogg\r\n";
    const std::vector<Case> cases = {
        {"equal rows, also adjacent",
         "B|ogg",
         {"A|ogg", "C|ogg"},
         "[Conversion]\r\nWaitList=2\r\n0=A|ogg\r\n1=C|ogg\r\n3=C|ogg\r\n"},
        {"case differs",
         "b|ogg",
         {"A|ogg", "B|ogg", "B|ogg", "C|ogg"},
         "[Conversion]\r\nWaitList=4\r\n0=A|ogg\r\n1=B|ogg\r\n2=B|ogg\r\n3=C|ogg\r\n"},
        {"not queued",
         "Z|ogg",
         {"A|ogg", "B|ogg", "B|ogg", "C|ogg"},
         "[Conversion]\r\nWaitList=4\r\n0=A|ogg\r\n1=B|ogg\r\n2=B|ogg\r\n3=C|ogg\r\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = writeIni(dir, start);
        ConversionWaitList list(path);
        list.load();
        // remove() empties the string it is given, even when nothing matches, as with "Z|ogg"; it
        // gets a copy because the table is const.
        QString request = c.request;
        list.remove(request);
        EXPECT_TRUE(request.isEmpty()) << c.name;
        EXPECT_EQ(list.rows(), c.rows) << c.name;
        EXPECT_EQ(readBytes(path), c.section) << c.name;
    }
}

TEST(WaitList, EntriesComeBackUnchangedOrAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vellumo.ini"));
    ConversionWaitList list(path);
    const QString longEntry =
        QStringLiteral("/médias/") + QString(300, u'x') + QStringLiteral(" été.mp4|webm,ogv");
    ASSERT_TRUE(list.add(longEntry));
    // None of these could be stored and read back as one clean request: a line break ends the
    // key's line, "ł" and "ź" have no byte in Windows-1252, a space after the "=" is dropped on
    // reading, a second "|" blurs where the name ends, and "*" has no "|" at all.
    for (const QString& bad : {QStringLiteral("/a\nb.mp3|ogg"), QStringLiteral("/a\rb.mp3|ogg"),
                               QStringLiteral("/\u0142\u00f3d\u017a.mp3|ogg"), QStringLiteral(" /a.mp3|ogg"),
                               QStringLiteral("/a|b.mp3|ogg"), QStringLiteral("*")})
        EXPECT_FALSE(list.add(bad)) << qPrintable(bad);
    ConversionWaitList again(path);
    again.load();
    EXPECT_EQ(again.rows(), QStringList{longEntry});
}

// Two programs change the list at once: one removes the requests it has
// converted while the other queues new ones. Each change works on what the
// file holds at that moment, so nothing queued is lost and nothing removed
// comes back; keys of other sections written meanwhile stay.
TEST(WaitList, TwoWritersLoseNothing) {
    QTemporaryDir dir;
    // The child inherits the environment, so XDG_CONFIG_HOME leads both processes to this one
    // file. Leftovers of an earlier run are removed, since the checks expect an empty list at the
    // start.
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vellumo/Vellumo.ini");
    QFile::remove(path);
    ConversionWaitList list; // the shared settings file, as the driver uses
    ASSERT_EQ(list.settingsPath(), path);
    QStringList done;
    for (int i = 0; i < 20; ++i) {
        done << QStringLiteral("/old/%1.mp3|ogg").arg(i);
        ASSERT_TRUE(list.add(done.last()));
    }
    QProcess child;
    // The twenty old requests are in the file before the child starts, and its end is not awaited
    // until the loop below is done, so its removals and these additions can interleave.
    child.start(vellumo::testing::binPath(QStringLiteral("convert_queue")),
                QStringList{QStringLiteral("remove")} << done);
    ASSERT_TRUE(child.waitForStarted());
    QStringList added;
    for (int i = 0; i < 20; ++i) {
        added << QStringLiteral("/new/%1.mp4|webm,ogv").arg(i);
        ASSERT_TRUE(list.add(added.last()));
        // Another section is written halfway through. A writer that saved a stale copy of the
        // whole file would lose this key or bring old rows back.
        if (i == 10) IniFile(path).update([](auto& doc) { doc.setValue("Module1", "MediaPath", "/m"); });
    }
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    list.load();
    EXPECT_EQ(list.rows(), added);
    EXPECT_EQ(IniFile(path).read().value("Module1", "MediaPath").value_or(QString()), QStringLiteral("/m"));
}

// A request that is not in the settings file must not look queued: the
// author is told, with the file's name, and the list stays as it was.
TEST(WaitList, ARequestNotStoredIsToldAndNotKept) {
    for (const bool mount : {true, false}) {
        vellumo::testing::FullDisk disk(mount);
        SCOPED_TRACE(disk.mounted() ? "small tmpfs" : "injected failure");
        const QString path = disk.path() + QStringLiteral("/Vellumo.ini");
        // A list longer than the room left on the full disk.
        QStringList rows;
        for (int i = 0; i < 200; ++i)
            rows << QStringLiteral("/m/un/deux/trois/quatre/cinq/six/%1.mp3|ogg").arg(i);
        ConversionWaitList list(path);
        ASSERT_TRUE(vellumo::platform::IniFile(path).update([&](vellumo::platform::IniDocument& doc) {
            doc.setValue(QStringLiteral("Conversion"), QStringLiteral("WaitList"), QStringLiteral("200"));
            for (int i = 0; i < rows.size(); ++i)
                doc.setValue(QStringLiteral("Conversion"), QString::number(i), rows[i]);
        }));
        list.load();
        ASSERT_EQ(list.rows(), rows);
        QString why;
        // "ř" has no byte in Windows-1252. This runs before the disk is filled, so the refusal can
        // come from the name alone; the message gives the file's name without its folder.
        EXPECT_FALSE(list.add(QStringLiteral("/m/Dvo\u0159\u00e1k.mp3|ogg"), &why));
        EXPECT_EQ(why, QStringLiteral(
                           "Le fichier\r\nDvo\u0159\u00e1k.mp3\r\nne peut pas être ajouté à la file "
                           "d'attente\u00A0:\r\nson nom contient un caractère que le fichier de réglages "
                           "ne peut pas enregistrer.\r\n\r\nRenommez-le avant de l'ajouter."));
        disk.fill();
        EXPECT_FALSE(list.add(QStringLiteral("/m/deux.mp3|ogg"), &why));
        // The full disk is named, not the settings file.
        EXPECT_EQ(why, QStringLiteral("Le fichier\r\ndeux.mp3\r\nn'a pas été ajouté à la file "
                                      "d'attente\u00A0:\r\nLe disque est plein."));
        QString first = rows[0];
        EXPECT_FALSE(list.remove(first, &why));
        EXPECT_EQ(why, QStringLiteral("La demande de conversion du fichier\r\n0.mp3\r\nn'a pas pu être "
                                      "retirée de la file d'attente\u00A0:\r\nLe disque est plein."));
        // Neither failed change may show in memory, and the reload below checks that the file,
        // too, still has its 200 rows.
        EXPECT_EQ(list.rows(), rows);
        vellumo::platform::testing::InjectWriteFailure(0);
        list.load();
        EXPECT_EQ(list.rows(), rows);

        // The driver is a process of its own, which a failure injected here does not reach; it
        // needs a disk that is really full.
        if (!disk.mounted()) continue;
        // The driver says so too, and its exit code tells it.
        QProcess add;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), disk.path());
        add.setProcessEnvironment(env);
        QDir().mkpath(disk.path() + QStringLiteral("/Vellumo"));
        // A rename within the disk moves the file without copying its rows, for which there is no
        // room left.
        ASSERT_TRUE(QFile::rename(path, disk.path() + QStringLiteral("/Vellumo/Vellumo.ini")));
        add.start(vellumo::testing::binPath(QStringLiteral("convert_queue")),
                  {QStringLiteral("add"), QStringLiteral("/m/trois.mp3"), QStringLiteral("ogg")});
        ASSERT_TRUE(add.waitForFinished(60000));
        EXPECT_EQ(add.exitCode(), 3);
        // The driver prints the message on one line: the breaks around the file's name have become
        // spaces.
        EXPECT_TRUE(
            add.readAllStandardError().startsWith("not stored: Le fichier trois.mp3 n'a pas été ajouté"));
    }
}

// Ten thousands of rows are read, added to and removed from in one pass
// each: a pass per row took seconds of processor time for every change
// (measured on the thread, so a busy machine does not count).
TEST(WaitList, LongListsStayQuick) {
    QTemporaryDir dir;
    constexpr int kRows = 20000;
    QByteArray text =
        "[Options]\r\nCouleur=1\r\n[Conversion]\r\nWaitList=" + QByteArray::number(kRows) + "\r\n";
    QStringList rows;
    for (int i = 0; i < kRows; ++i) {
        rows << QStringLiteral("/m/%1.mp3|ogg").arg(i);
        text += QByteArray::number(i) + '=' + rows.last().toUtf8() + "\r\n";
    }
    text += "[Module1]\r\nMediaPath=/m\r\n";
    const QString path = writeIni(dir, text);
    // The clock starts once the text is built and written, so the set-up is not part of the
    // measured time.
    const double start = vellumo::testing::ThreadSeconds();
    ConversionWaitList list(path);
    list.load();
    ASSERT_EQ(list.rows(), rows);
    ASSERT_TRUE(list.add(QStringLiteral("/m/new.mp3|ogg")));
    QString first = rows.first();
    list.remove(first);
    const double took = vellumo::testing::ThreadSeconds() - start;
    rows.removeFirst();
    rows << QStringLiteral("/m/new.mp3|ogg");
    ConversionWaitList again(path);
    again.load();
    EXPECT_EQ(again.rows(), rows);
    const QByteArray after = readBytes(path);
    // One row added and one removed leave 20000. With row 0 gone, "/m/1.mp3|ogg" moves to key 0
    // and the new row from key 20000 to 19999, directly followed by [Module1], so no key 20000 is
    // left over.
    EXPECT_TRUE(
        after.startsWith("[Options]\r\nCouleur=1\r\n[Conversion]\r\nWaitList=20000\r\n0=/m/1.mp3|ogg\r\n"));
    EXPECT_TRUE(after.endsWith("19999=/m/new.mp3|ogg\r\n[Module1]\r\nMediaPath=/m\r\n"));
    EXPECT_LT(took, 5.0);
}

TEST(Presence, ChildHoldingTheLockThenKilled) {
    EXPECT_FALSE(IsConverterRunning());
    QProcess child;
    child.start(vellumo::testing::binPath(QStringLiteral("convert_queue")), {QStringLiteral("hold")});
    // Waiting for the child's line keeps the next check from running before the lock is taken.
    ASSERT_TRUE(child.waitForReadyRead(10000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("held"));
    EXPECT_TRUE(IsConverterRunning());
    EXPECT_FALSE(IsConverterWindowOpen());
    child.kill(); // no chance to remove its lock file
    ASSERT_TRUE(child.waitForFinished());
    // The lock file outlives the killed child, so its existence alone does not mean a running
    // converter. A new holder can take over such a leftover, as acquire() shows.
    EXPECT_TRUE(QFile::exists(ConverterProgramLockPath()));
    EXPECT_FALSE(IsConverterRunning());
    PresenceLock mine(ConverterProgramLockPath());
    EXPECT_TRUE(mine.acquire());
}

} // namespace
