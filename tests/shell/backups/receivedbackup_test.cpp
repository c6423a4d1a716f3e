// A project file received from someone else that names the teacher's own
// working folder: the backup driver, as a teacher runs it on that file with
// "Non" to every question, neither reads that folder into an archive nor
// lands a restore over it.
#include "backupdriver.h"
#include "backupfixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// Every entry under folder with its inode and a digest of its content: a
// rename over a file changes its inode even when the bytes are the same.
QStringList folderState(const QString& folder) {
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        state << QStringLiteral("%1 %2 %3")
                     .arg(QDir(folder).relativeFilePath(path))
                     .arg(info.st_ino)
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256)
                             .toHex()
                             .left(12)));
    }
    state.sort();
    return state;
}

} // namespace

TEST(ReceivedProject, TheBackupDriverNeitherArchivesNorRestoresTheFolderItNames) {
    DemoProject teacher;
    int code = -1;
    // The teacher's own full backup: what a restore would land.
    RunBackupDriver({QStringLiteral("archive"), teacher.projectFile()}, &code);
    ASSERT_EQ(code, 0);
    // The same file, received in a folder of its own: it names the
    // teacher's working folder, which no one chose for it here.
    const QString received = teacher.root.path() + QStringLiteral("/recu/Demo.vpb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(received).path()));
    ASSERT_TRUE(QFile::copy(teacher.projectFile(), received));
    const QStringList before = folderState(teacher.work);
    ASSERT_FALSE(before.filter(QStringLiteral("img/lac.png ")).isEmpty());

    for (const QStringList& args : {QStringList{QStringLiteral("archive"), received},
                                    QStringList{QStringLiteral("restore"), received, QStringLiteral("1")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        RunBackupDriver(args, &code);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(folderState(teacher.work), before);
    }
}
