/*
 * Tests the settings at three levels: a document parsed from bytes and turned back into bytes, a
 * file changed through update(), and several writers on one file. An edit is a function that
 * update() runs on a document, and the file is replaced if something changed. The concurrent
 * writers share the path but no IniFile object, and their keys differ, so counting the keys at the
 * end shows a lost write.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace vellumo::platform;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(IniDocument, LooksUpWhateverTheCaseAndKeepsEmptyValues) {
    auto doc = IniDocument::fromBytes("[Module1]\r\nImgPath = /home/a b\r\nEmpty=\r\n");
    EXPECT_EQ(doc.value("module1", "IMGPATH"), QStringLiteral("/home/a b"));
    // A key with nothing after "=" has an empty value, which differs from the nullopt of a missing
    // key.
    EXPECT_EQ(doc.value("Module1", "Empty"), QString(""));
    EXPECT_FALSE(doc.value("Module1", "Missing").has_value());
    EXPECT_FALSE(doc.value("Module2", "ImgPath").has_value());
    doc.setValue("MODULE1", "imgpath", "x");
    // The key found keeps the file's spelling, while the spaces around "=" go when its line is
    // rewritten.
    EXPECT_EQ(doc.toBytes(), QByteArray("[Module1]\r\nImgPath=x\r\nEmpty=\r\n"));
}

TEST(IniFile, EditsKeepForeignLinesOrderAndBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vellumo.ini");
    writeAll(path, "; written by hand\r\n[Other]\r\nX = 1\r\n\r\n[module1]\r\nimgpath=a\r\n\r\n[Debug]\r\n"
                   "ModeDebug=1\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.update([](IniDocument& d) {
        d.setValue("Module1", "ImgPath", QStringLiteral("/données"));
        d.setValue("Module1", "ImgFilter", "png");
        d.setValue("Conversion", "WaitList", "0");
        d.removeKey("debug", "modedebug");
    }));
    // The new key goes below the last key of its section, ahead of the blank line; a new section
    // goes to the end, and [Debug] keeps its header without keys. The literal is split after \xE9
    // because a following "e" would be read as one more hex digit.
    EXPECT_EQ(readAll(path),
              QByteArray("; written by hand\r\n[Other]\r\nX = 1\r\n\r\n[module1]\r\nimgpath=/donn\xE9"
                         "es\r\nImgFilter=png\r\n\r\n[Debug]\r\n[Conversion]\r\nWaitList=0\r\n"));
}

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("sub/Vellumo.ini"));
    EXPECT_FALSE(ini.read().value("Debug", "ModeDebug").has_value());
    // The folder "sub" does not exist yet either; the first write has to create it.
    ASSERT_TRUE(ini.update([](IniDocument& d) { d.setValue("Debug", "ModeDebug", "1"); }));
    EXPECT_EQ(readAll(ini.path()), QByteArray("[Debug]\r\nModeDebug=1\r\n"));
}

// A write that changes nothing leaves the file as it is, not rewritten.
TEST(IniFile, UnchangedValuesAreNotWrittenAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vellumo.ini");
    writeAll(path, "[Module1]\r\nImgPath=/photos\r\n");
    // Saving puts a new file in place of the old one, so the inode changes on a real write and
    // stays the same when update() had nothing to save.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    IniFile ini(path);
    ASSERT_TRUE(ini.update([](IniDocument& d) { d.setValue("module1", "ImgPath", "/photos"); }));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(ini.update([](IniDocument& d) { d.setValue("Module1", "ImgPath", "/images"); }));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(readAll(path), QByteArray("[Module1]\r\nImgPath=/images\r\n"));
}

TEST(IniFile, ConcurrentWritersLoseNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vellumo.ini");
    constexpr int kWriters = 4, kKeys = 20;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            IniFile ini(path);
            for (int k = 0; k < kKeys; ++k)
                ini.update([&](IniDocument& d) {
                    d.setValue("Conversion", QString("w%1k%2").arg(w).arg(k), QString::number(k));
                });
        });
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(IniFile(path).read().keys("Conversion").size(), kWriters * kKeys);
}

// Programs (Vellumo and Mutaflux, and several of each) write the settings at
// once: every writer waits its turn, none gives up.
TEST(IniFile, ContendingProcessesAllWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vellumo.ini");
    constexpr int kProcesses = 8, kWrites = 100;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child only writes and ends without running the test's
            // clean-up; its exit status is the number of failed writes.
            IniFile ini(path);
            // An exit status passes eight bits, so the count is capped at 100; no more than 100
            // writes can fail here, so the cap loses nothing.
            int failed = 0;
            for (int k = 0; k < kWrites; ++k)
                failed += !ini.update([&](IniDocument& d) {
                    // The 800 values of 200 characters bring the file to more than 160,000 bytes,
                    // which makes the later updates longer.
                    d.setValue("Conversion", QString("p%1k%2").arg(p).arg(k), QString(200, u'x'));
                });
            ::_exit(std::min(failed, 100));
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child ended by a signal has no exit status to count, so this is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(IniFile(path).read().keys("Conversion").size(), kProcesses * kWrites);
}
