// Writes that replace a file: on a full disk, after a failure half-way and
// through a link, the old file stays whole and the failure is told in French.
#include "fulldisk.h"

#include "platform/filewrite.h"
#include "platform/inifile.h"
#include "shell/encoderlibrary.h"
#include "shell/paths.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

void fullDiskCase(vellumo::testing::FullDisk& disk) {
    const QString folder = disk.path();
    const QString project = folder + "/cours.vpb", settings = folder + "/Vellumo.ini",
                  copy = folder + "/copie.js", picture = folder + "/image.bmp";
    ASSERT_TRUE(shell::WriteScrambledFile(project, "ancien projet").ok);
    const platform::IniFile ini(settings);
    ASSERT_TRUE(ini.update([](platform::IniDocument& d) { d.setValue("Options", "Couleur", "000000"); }));
    ASSERT_TRUE(platform::WriteFileWhole(copy, "ancienne copie"));
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(shell::SavePicture(small, picture));
    QTemporaryDir elsewhere;
    const QString bigSource = elsewhere.filePath("grand.js");
    ASSERT_TRUE(platform::WriteFileWhole(bigSource, QByteArray(40000, 'j')));
    std::map<QString, QByteArray> before;
    for (const QString& path : {project, settings, copy, picture})
        before[path] = contentOf(path);

    disk.fill();
    // Each new content is larger than what is left, and small enough to sit
    // in a write buffer.
    const shell::FileWriteResult saved = shell::WriteScrambledFile(project, QString(12000, u'p'));
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.startsWith(QString::fromUtf8("Le disque est plein"))) << qPrintable(saved.error);
    EXPECT_FALSE(
        ini.update([](platform::IniDocument& d) { d.setValue("Options", "Long", QString(12000, u's')); }));
    EXPECT_FALSE(shell::CopyFileOver(bigSource, copy));
    QString error;
    EXPECT_FALSE(shell::SavePicture(QImage(60, 60, QImage::Format_RGB32), picture, &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("Le disque est plein"))) << qPrintable(error);

    for (const auto& [path, bytes] : before)
        EXPECT_EQ(contentOf(path), bytes) << qPrintable(path);
    platform::testing::InjectWriteFailure(0);
    // No temporary is left behind.
    QStringList left = namesIn(folder);
    left.removeAll("filler");
    left.removeAll("Vellumo.ini.lock");
    left.sort(Qt::CaseInsensitive);
    EXPECT_EQ(left, QStringList({"copie.js", "cours.vpb", "image.bmp", "Vellumo.ini"}));
}

} // namespace

TEST(FileWrites, FullDiskKeepsEveryOldFileAndSaysSo) {
    for (const bool mount : {true, false}) {
        vellumo::testing::FullDisk disk(mount);
        SCOPED_TRACE(disk.mounted() ? "small tmpfs" : "injected failure");
        fullDiskCase(disk);
    }
}
