// Every command-line driver that reads a project file, given in its place
// something that is not a file: a pipe nobody writes into, a device that
// never ends (/dev/zero), a folder named as a project file; or a file it
// cannot reach: one she may not read, a link leading to itself, a name
// through a file. Each is refused at once and told as what it is, or by what
// stops it: no driver waits on the pipe, reads the device, or says that what
// is there does not exist.
#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using vellumo::testing::binPath;

namespace {

struct DriverCase {
    const char* name;
    const char* driver;
    // "FILE" stands for what is given in place of the project file, "OUT"
    // for a file the driver may write, "SOUND" for a chosen sound.
    QStringList args;
    const char* extension; // of the project files it reads
};

const DriverCase kDrivers[] = {
    {"ProjectDump", "vellumo_project", {"dump", "FILE"}, "vpb"},
    {"ProjectRoundtrip", "vellumo_project", {"roundtrip", "FILE", "OUT"}, "vpb"},
    {"ExerciseDump", "vellumo_exercise", {"dump", "FILE"}, "vpd"},
    {"ExerciseRoundtrip", "vellumo_exercise", {"roundtrip", "FILE", "OUT"}, "vpd"},
    {"MakePage", "vellumo_makepage", {"FILE"}, "vpb"},
    {"MakeExercise", "vellumo_makeexercise", {"FILE"}, "vpd"},
    {"BackupArchive", "vellumo_backup", {"archive", "FILE"}, "vpb"},
    {"BackupList", "vellumo_backup", {"list", "FILE"}, "vpb"},
    {"BackupRestore", "vellumo_backup", {"restore", "FILE", "1"}, "vpb"},
    {"BackupPurge", "vellumo_backup", {"purge", "FILE"}, "vpb"},
    {"AuthorSaveInPlace", "vellumo_authorsave", {"inplace", "FILE"}, "vpb"},
    {"AuthorSaveAs", "vellumo_authorsave", {"saveas", "FILE"}, "vpb"},
    {"MediaAttach", "media_attach", {"FILE", "0", "SOUND"}, "vpb"},
};

enum class Kind { Pipe, Device, Folder, Unreadable, Loop, ThroughAFile };

struct KindCase {
    const char* name;
    Kind kind;
    const char* told;
};

const KindCase kKinds[] = {
    {"Pipe", Kind::Pipe, "n'est pas un fichier\u00A0: c'est un tube"},
    {"Device", Kind::Device, "n'est pas un fichier\u00A0: c'est un périphérique"},
    {"Folder", Kind::Folder, "n'est pas un fichier\u00A0: c'est un dossier"},
    {"Unreadable", Kind::Unreadable, "n'a pas pu être lu\u00A0: vous n'avez pas le droit de le lire"},
    {"Loop", Kind::Loop,
     "n'a pas pu être lu\u00A0: son chemin passe par des liens qui mènent les uns aux autres"},
    {"ThroughAFile", Kind::ThroughAFile,
     "n'a pas pu être lu\u00A0: son chemin passe par un fichier là où il faut un dossier"},
};

// Far above what a refusal takes on a loaded machine; a driver that waits on
// the pipe or reads the device never ends by itself.
constexpr int kLimitMs = 120000;

void PrintTo(const DriverCase& c, std::ostream* out) {
    *out << c.name;
}

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

class DriverInputs : public ::testing::TestWithParam<std::tuple<DriverCase, KindCase>> {};

} // namespace

TEST_P(DriverInputs, AreRefusedAtOnceAndToldAsWhatTheyAre) {
    const auto& [d, k] = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString named = root.filePath(QStringLiteral("x.") + QLatin1String(d.extension));
    QString given = named;
    switch (k.kind) {
    case Kind::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
        break;
    case Kind::Device:
        given = QStringLiteral("/dev/zero");
        break;
    case Kind::Folder:
        ASSERT_TRUE(QDir().mkpath(named));
        break;
    case Kind::Unreadable: {
        QFile file(named);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        ASSERT_TRUE(file.setPermissions({}));
        break;
    }
    case Kind::Loop:
        ASSERT_EQ(::symlink(QFile::encodeName(named).constData(), QFile::encodeName(named).constData()), 0);
        break;
    case Kind::ThroughAFile: {
        QFile file(root.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        given = file.fileName() + QStringLiteral("/x.") + QLatin1String(d.extension);
        break;
    }
    }
    QStringList args;
    for (const QString& arg : d.args)
        args << (arg == QLatin1String("FILE") ? given
                 : arg == QLatin1String("OUT")
                     ? root.filePath(QStringLiteral("copie.") + QLatin1String(d.extension))
                 : arg == QLatin1String("SOUND") ? root.filePath(QStringLiteral("chant.mp3"))
                                                 : arg);
    QFile sound(root.filePath(QStringLiteral("chant.mp3")));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly) && sound.write("ID3 chant") > 0);
    sound.close();

    // Its own home: nothing of the author's is touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Root reads any file: the driver then runs as nobody, in a folder
    // nobody may use.
    if (k.kind == Kind::Unreadable && ::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"),
                           binPath(QLatin1String(d.driver))} +
               args;
        process.start(QStringLiteral("setpriv"), args);
    } else {
        process.start(binPath(QLatin1String(d.driver)), args);
    }
    ASSERT_TRUE(process.waitForStarted());
    const bool ended = process.waitForFinished(kLimitMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    const QString said = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(ended) << d.driver << " still ran after " << kLimitMs / 1000 << " s";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(k.told))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("n'existe pas"))) << said.toStdString();
    // The folder is left as it was, empty.
    if (k.kind == Kind::Folder)
        EXPECT_TRUE(QDir(named).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverInputs,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kKinds)),
                         [](const ::testing::TestParamInfo<DriverInputs::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });
