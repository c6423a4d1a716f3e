// The door check's reading of strace's log: each call is placed as the
// traced process saw it, whatever the process reading the log holds, in
// whatever order strace wrote the lines of its threads and children. Each
// log of the table ends with the call looked at.

#include "fileaccesslog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// In a log, {D} is a folder of the test and {N} a descriptor number the
// test's own process holds open on another file of it.
struct LogCase {
    const char* name;
    // One strace line per entry, without its newline: the test adds that when it writes the log.
    // The marks are filled in at the same moment.
    QStringList lines;
    // Expected place of the last call, with the same marks as the lines. A descriptor no line
    // opened is expected under its process, as "/proc/100/fd/{N}".
    QString place;
    // Expected program of the last call, empty unless a line of the case shows an execve. It is
    // compared as written, so {D} and {N} would not be replaced here.
    QString program = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LogCase.
void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.name;
}

// In the fork case, 101 uses {N} before the clone of 100 has returned, and 100 then reopens {N} on
// autre.txt. The answer stays clip.mp3, because the child holds the table as it was at the fork.
const LogCase kCases[] = {
    {"DescriptorOfTheTracedProcess",
     {"100 openat(AT_FDCWD</>, \"{D}/clip.mp3\", O_RDONLY) = {N}<{D}/clip.mp3>",
      "100 access(\"/proc/self/fd/{N}\", F_OK) = 0"},
     "{D}/clip.mp3"},
    {"DescriptorOfItsProcessSeenByAThread",
     {"100 openat(AT_FDCWD</>, \"{D}/clip.mp3\", O_RDONLY) = {N}<{D}/clip.mp3>",
      "100 clone3({flags=CLONE_VM|CLONE_FS|CLONE_FILES|CLONE_SIGHAND|CLONE_THREAD, exit_signal=0} => "
      "{parent_tid=[101]}, 88) = 101",
      "101 newfstatat(AT_FDCWD</>, \"/dev/fd/{N}\", {st_mode=S_IFREG|0644, st_size=8, ...}, 0) = 0"},
     "{D}/clip.mp3"},
    {"DescriptorOfAChildProcessCopiedAtItsFork",
     {"100 openat(AT_FDCWD</>, \"{D}/clip.mp3\", O_RDONLY) = {N}<{D}/clip.mp3>",
      "100 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD <unfinished ...>",
      "101 access(\"/proc/self/fd/{N}\", F_OK <unfinished ...>",
      "100 <... clone resumed>, child_tidptr=0x7f12) = 101",
      "100 openat(AT_FDCWD</>, \"{D}/autre.txt\", O_RDONLY) = {N}<{D}/autre.txt>",
      "101 <... access resumed>) = 0"},
     "{D}/clip.mp3"},
    {"DescriptorTheLogNeverShowed", {"100 access(\"/proc/self/fd/{N}\", F_OK) = 0"}, "/proc/100/fd/{N}"},
    {"CurrentFolderOfTheTracedProcess",
     {"100 newfstatat(AT_FDCWD<{D}/maison>, \"x\", 0x7ffd, 0) = -1 ENOENT (No such file or directory)",
      "100 access(\"/proc/self/cwd/Images/prive.png\", F_OK) = 0"},
     "{D}/maison/Images/prive.png"},
    {"RelativeNameAfterAChdir",
     {"100 chdir(\"{D}/maison\") = 0", "100 access(\"Images/prive.png\", F_OK) = 0"},
     "{D}/maison/Images/prive.png"},
    {"ResultPaddedAfterAnotherThreadsLine",
     {"100 access(\"{D}/a\", F_OK <unfinished ...>",
      "101 openat(AT_FDCWD</>, \"{D}/z\", O_RDONLY) = 3<{D}/z>", "100 <... access resumed>)             = 0"},
     "{D}/a"},
    {"OpeningItsProcessDiedIn", {"100 openat(AT_FDCWD</>, \"{D}/b\", O_RDONLY) = ? <unavailable>"}, "{D}/b"},
    {"ThreadOfAChildWhoseProgramStartedBeforeItsCloneReturned",
     {"100 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD <unfinished ...>",
      "101 execve(\"/usr/lib/gst-plugin-scanner\", [\"gst-plugin-scanner\", \"-l\"], 0x7ffd /* 3 vars */ "
      "<unfinished ...>",
      "100 <... clone resumed>, child_tidptr=0x7f12) = 101", "101 <... execve resumed>)             = 0",
      "101 clone3({flags=CLONE_VM|CLONE_FS|CLONE_FILES|CLONE_SIGHAND|CLONE_THREAD, exit_signal=0} => "
      "{parent_tid=[102]}, 88) = 102",
      "102 openat(AT_FDCWD</>, \"/etc/openni2/OpenNI.ini\", O_RDONLY) = 3</etc/openni2/OpenNI.ini>"},
     "/etc/openni2/OpenNI.ini",
     "/usr/lib/gst-plugin-scanner"},
};

class FileAccessLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(FileAccessLog, PlacesEachCallAsItsProcessSawIt) {
    const LogCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Has to stay open until the log is read: a reader that looked up /proc/self/fd/{N} in its own
    // process would land on this file and fail the comparison.
    QFile held(dir.filePath(QStringLiteral("tenu-par-le-lecteur")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    // Usable only once held is open, since its handle is -1 before. With handle 5 and folder
    // /tmp/x, "{N}<{D}/clip.mp3>" becomes "5</tmp/x/clip.mp3>".
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("{D}"), dir.path())
            .replace(QLatin1String("{N}"), QString::number(held.handle()));
    };
    QFile log(dir.filePath(QStringLiteral("acces.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    for (const QString& line : c.lines)
        log.write(fill(line).toUtf8() + '\n');
    // Flushes the buffered lines, as the reader opens the file again by its name.
    log.close();

    const std::vector<vellumo::testing::FileAccess> accesses =
        vellumo::testing::ReadFileAccessLog(log.fileName());
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(accesses.empty());
    EXPECT_EQ(accesses.back().place.toStdString(), fill(c.place).toStdString());
    EXPECT_EQ(accesses.back().program.toStdString(), c.program.toStdString());
}

// Replaces the default index in the test's name, so each name in the table must be unique and made
// of letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<LogCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Logs, FileAccessLog, ::testing::ValuesIn(kCases), CaseName);

} // namespace
