// The record store of what the author decided per project file: keyed on
// the project file's real path, kept across a reopen of the store, pruned of
// what no longer exists; and the former settings groups gone.

#include "fulldisk.h"
#include "readonlyfolder.h"
#include "shell/backupversions.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/projectsave.h"
#include "shell/settingsfile.h"
#include "shell/trustrecords.h"
#include "storefolder.h"
#include "testutil.h"
#include "threadnice.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using namespace vellumo;
using vellumo::testing::fileBytes;
using vellumo::testing::ReadOnlyFolder;
using vellumo::testing::writeBytes;

namespace {

// Whether gate refuses path: not the project's own (ProjectFileGate::open
// tells Refused).
bool Refuses(const vellumo::shell::ProjectFileGate& gate, const QString& path) {
    vellumo::shell::Unopened why = vellumo::shell::Unopened::None;
    return !gate.open(path, &why) && why == vellumo::shell::Unopened::Refused;
}

class TrustRecordsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    // A file of bytes at name, its folders made.
    QString put(const QString& name, const QByteArray& bytes = "octets") const {
        const QString file = path(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        EXPECT_TRUE(writeBytes(file, bytes));
        return file;
    }
    QTemporaryDir m_dir;
};

} // namespace

// The author's project keeps its working folder elsewhere and a chosen
// picture; a received project naming that very folder, or reaching it
// through a link of its own, gets nothing of it.
TEST_F(TrustRecordsTest, AFolderRecordedForOneProjectFileIsNothingToAnother) {
    const QString work = path("maison/Travail/cours");
    const QString photo = put("maison/Images/photo.png");
    const QString mine = put("maison/Documents/cours.vpd");
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(path("recu")));
    ASSERT_TRUE(QFile::link(path("maison/Travail"), path("recu/L")));
    {
        shell::ProjectFileGate author;
        author.begin(work, mine);
        author.confirmWorkFolder(work);
        author.choose(photo);
    }
    const QString received = put("recu/recu.vpd");
    for (const QString& named : {work, path("recu/L/cours")}) {
        SCOPED_TRACE(named.toStdString());
        shell::ProjectFileGate stranger;
        stranger.begin(named, received);
        EXPECT_FALSE(stranger.ownWorkFolder());
        EXPECT_TRUE(Refuses(stranger, photo));
        EXPECT_TRUE(Refuses(stranger, put("maison/Travail/cours/img/a.png")));
    }
    shell::ProjectFileGate reopened;
    reopened.begin(work, mine);
    EXPECT_TRUE(reopened.ownWorkFolder());
    EXPECT_TRUE(reopened.open(photo));
}

// A folder a project merely names is never listed to find a file under
// another letter case. The author's own working folder elsewhere, recorded
// for the author's file, is.
TEST_F(TrustRecordsTest, AFolderAProjectMerelyNamesIsNeverListed) {
    const QString work = path("maison/Documents/cours");
    const QString picture = put("maison/Documents/cours/img/photo.png");
    const QString mine = put("maison/Documents/projets/cours.vpd");
    {
        shell::ProjectFileGate author;
        author.begin(work, mine);
        author.confirmWorkFolder(work);
    }
    const QString received = put("recu/recu.vpd");
    const struct Case {
        const char* name;
        QString projectFile;
        bool own;
    } cases[] = {{"a received project naming the folder", received, false},
                 {"the author's project whose folder it is", mine, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell::ProjectFileGate gate;
        gate.begin(work, c.projectFile);
        EXPECT_EQ(gate.listedFolder(work + "/img").valid(), c.own);
        EXPECT_TRUE(gate.listedFolder(QFileInfo(c.projectFile).absolutePath()).valid());
        // The name as the project gives it is looked at everywhere, and
        // opened only in the author's own folder.
        QString found;
        shell::Unopened why = shell::Unopened::None;
        EXPECT_EQ(gate.openAnyCase(work + "/img/photo.png", &found, &why) != nullptr, c.own);
        EXPECT_EQ(found, picture);
        EXPECT_EQ(why, c.own ? shell::Unopened::None : shell::Unopened::Refused);
        const shell::OpenedFile other = gate.openAnyCase(work + "/img/PHOTO.png", &found, &why);
        EXPECT_EQ(found, c.own ? picture : QString());
        EXPECT_EQ(other ? other->readAll() : QByteArray(), c.own ? QByteArray("octets") : QByteArray());
    }
}

// A file named in the project's own working folder is looked for where the
// opening held that folder: once its name leads to a folder of the
// author's (the received folder renamed away, a link in its place), her
// files there are neither opened nor found, under any letter case.
TEST_F(TrustRecordsTest, AFileOfTheWorkingFolderIsFoundOnlyWhereTheOpeningHeldIt) {
    const QString work = path("recu/cours");
    put("recu/cours/img/photo.png", "du projet");
    const QString projectFile = put("recu/cours.vpd");
    put("maison/Documents/cours/img/photo.png", "à elle");
    put("maison/Documents/cours/img/sienne.png", "à elle");
    shell::ProjectFileGate gate;
    gate.begin(work, projectFile);
    ASSERT_TRUE(gate.ownWorkFolder());
    ASSERT_TRUE(QDir().rename(work, work + ".avant"));
    ASSERT_TRUE(QFile::link(path("maison/Documents/cours"), work));
    const struct Case {
        const char* named;
        QByteArray bytes; // what opens, "" for nothing
        QString found;
    } cases[] = {{"/img/photo.png", "du projet", work + "/img/photo.png"},
                 {"/img/PHOTO.png", "du projet", work + "/img/photo.png"},
                 {"/img/sienne.png", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        QString found = "?";
        const shell::OpenedFile file = gate.openAnyCase(work + c.named, &found);
        EXPECT_EQ(file ? file->readAll() : QByteArray(), c.bytes);
        EXPECT_EQ(found, c.found);
    }
}

// A refusal says nothing of what lies outside: an outside name gets the
// same answer whether a file is there, nothing is, or a link is; only in
// the project's own folders is a missing file or a link told as such.
TEST_F(TrustRecordsTest, ARefusalNeverSaysWhetherAFileOutsideExists) {
    const QString received = put("recu/recu.vpd");
    put("maison/Documents/notes.txt");
    ASSERT_TRUE(QFile::link(path("maison/Documents/parti.txt"), path("maison/Documents/lien.txt")));
    ASSERT_TRUE(QFile::link(path("recu/parti.png"), path("recu/lien.png")));
    shell::ProjectFileGate gate;
    gate.begin(path("recu"), received);
    const struct Case {
        const char* name;
        QString path;
        shell::Unopened why;
    } cases[] = {
        {"an outside file that is there", path("maison/Documents/notes.txt"), shell::Unopened::Refused},
        {"an outside file that is not", path("maison/Documents/absent.txt"), shell::Unopened::Refused},
        {"in an outside folder that is not", path("maison/Absent/absent.txt"), shell::Unopened::Refused},
        {"an outside link leading nowhere", path("maison/Documents/lien.txt"), shell::Unopened::Refused},
        {"a missing file of its own", path("recu/img/absent.png"), shell::Unopened::Missing},
        {"a link of its own leading nowhere", path("recu/lien.png"), shell::Unopened::Link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell::Unopened why = shell::Unopened::None;
        EXPECT_FALSE(gate.open(c.path, &why));
        EXPECT_EQ(why, c.why);
    }
}

// A received project's working folder L/prof inside its folder, missing at
// the opening: it is made, and held, only from the folder held for the
// project file, one part at a time; once L stands there as a file or a link
// to her Documents, nothing is made, listed nor written anywhere, and the
// save's dated copy is refused and told.
TEST_F(TrustRecordsTest, AWorkingFolderMissingAtTheOpeningIsMadeOnlyFromTheFolderHeld) {
    const char* const kFileOrLinkOnItsWay =
        "son chemin passe par un fichier ou un lien là où il faut un dossier";
    const struct Case {
        const char* name;
        bool fileAtOpening; // L is a plain file when the project is opened
        bool linkedLater;   // then L becomes a link to her Documents
        bool made;
        const char* why; // what the refusal says stands in its way
    } cases[] = {
        {"nothing there", false, false, true, ""},
        {"a file on its way", true, false, false, kFileOrLinkOnItsWay},
        {"a file on its way that becomes a link", true, true, false, kFileOrLinkOnItsWay},
        {"nothing there, then a link", false, true, false, kFileOrLinkOnItsWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("recu-%1").arg(&c - cases));
        const QString projectFile = put(QFileInfo(folder).fileName() + "/cours.vpd", "le projet reçu");
        const QString documents = path("maison/Documents");
        ASSERT_TRUE(QDir().mkpath(documents + "/prof/bak"));
        if (c.fileAtOpening) put(QFileInfo(folder).fileName() + "/L", "pas un dossier");
        const QString work = folder + "/L/prof";
        shell::ProjectFileGate gate;
        gate.begin(work, projectFile);
        ASSERT_TRUE(gate.ownWorkFolder());
        if (c.linkedLater) {
            QFile::remove(folder + "/L");
            ASSERT_TRUE(QFile::link(documents, folder + "/L"));
        }
        QString refusal;
        const shell::HeldFolder bak = gate.heldWorkSubfolder(work, "bak", true, &refusal);
        EXPECT_EQ(bak.valid(), c.made);
        EXPECT_EQ(refusal.isEmpty(), c.made);
        if (!c.made) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Le dossier de travail de ce projet\u00A0:\r\n") +
                                           QDir::toNativeSeparators(work)))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\nn'a pu être ni ouvert ni créé\u00A0: ") +
                                         QString::fromUtf8(c.why) +
                                         QStringLiteral(". Rien n'y a été lu ni écrit.")))
                << refusal.toStdString();
        }
        const QString kept = shell::KeepOwnDatedCopy(gate, "cours.vpd", work, QDateTime::currentDateTime());
        EXPECT_EQ(kept.isEmpty(), c.made) << kept.toStdString();
        EXPECT_TRUE(kept.contains(QString::fromUtf8(c.why))) << kept.toStdString();
        EXPECT_EQ(QDir(folder + "/L/prof/bak").entryList(QDir::Files).size(),
                  c.made && !c.linkedLater ? 1 : 0);
        EXPECT_TRUE(QDir(documents + "/prof/bak").isEmpty());
        EXPECT_EQ(gate.heldWorkFolder(work).valid(), c.made);
    }
}

// The project file's folder could not be held when the project was opened
// (swapped for a link or a file just after its file was judged, or gone):
// the save of her own file is refused, and the text says what stood in
// the folder's way then, in plain words.
TEST_F(TrustRecordsTest, AProjectFolderNotHeldAtTheOpeningIsToldWhatStoodInItsWay) {
    const struct Case {
        const char* name;
        const char* then; // what stands at the folder's place once the file was judged
        const char* why;
    } cases[] = {
        {"a link", "link", "son chemin passait par un fichier ou un lien là où il faut un dossier"},
        {"a file", "file", "son chemin passait par un fichier ou un lien là où il faut un dossier"},
        {"nothing", "", "il n'existait pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("cours-%1").arg(&c - cases);
        const QString projectFile = put(name + "/cours.vpd", "le projet");
        const QString folder = QFileInfo(projectFile).absolutePath();
        shell::JudgedProjectFile judged;
        judged.key = shell::ProjectFileKey(projectFile);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        if (QByteArray(c.then) == "link")
            ASSERT_TRUE(QFile::link(path("Documents"), folder));
        else if (QByteArray(c.then) == "file")
            put(name, "pas un dossier");
        judged.folder = shell::HeldFolder::Open(QFileInfo(judged.key).absolutePath());
        shell::ProjectFileGate gate;
        gate.begin(path(name + "/travail"), judged);
        ASSERT_FALSE(gate.isOpen());
        const QString told = shell::KeepReplacedVersion(
            gate, projectFile, projectFile, path(name + "/travail"), QDateTime::currentDateTime());
        EXPECT_EQ(told, QStringLiteral("Le dossier du fichier projet\u00A0:\r\n") +
                            QDir::toNativeSeparators(folder) +
                            QStringLiteral("\r\nn'a pas pu être ouvert à l'ouverture du projet\u00A0: ") +
                            QString::fromUtf8(c.why) +
                            QStringLiteral(". Rien n'y a été écrit.\r\nLe projet n'a pas été enregistré."));
    }
}

// A project file lying directly in the home folder or one of its standard
// folders (as the user's folder settings name them) owns only its img,
// media, bak and html there; one in a folder of its own owns all of it.
TEST_F(TrustRecordsTest, AProjectFileInAStandardFolderOwnsOnlyItsFoldersThere) {
    const QString home = path("maison");
    QDir().mkpath(home + "/.config");
    put("maison/.config/user-dirs.dirs");
    ASSERT_TRUE(vellumo::testing::writeBytes(home + "/.config/user-dirs.dirs",
                                             "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"));
    const QByteArray formerHome = qgetenv("HOME"), formerConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", formerHome);
        formerConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", formerConfig);
    });
    const struct Case {
        const char* folder;
        bool ownsAll;
    } cases[] = {
        {"maison", false}, {"maison/Téléchargements", false}, {"maison/Téléchargements/cours", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = path(c.folder);
        const QString projectFile = put(QString(c.folder) + "/cours.vpb");
        const QString download = put(QString(c.folder) + "/facture.png");
        const QString hidden = put(QString(c.folder) + "/.ssh/id_rsa");
        const QString picture = put(QString(c.folder) + "/img/photo.png");
        shell::ProjectFileGate gate;
        gate.begin(folder, projectFile);
        EXPECT_TRUE(gate.ownWorkFolder());
        EXPECT_TRUE(gate.open(picture));
        EXPECT_TRUE(gate.listedFolder(folder + "/img").valid());
        shell::Unopened why = shell::Unopened::None;
        EXPECT_EQ(gate.open(download, &why) != nullptr, c.ownsAll);
        EXPECT_EQ(why, c.ownsAll ? shell::Unopened::None : shell::Unopened::Refused);
        EXPECT_EQ(gate.open(hidden) != nullptr, c.ownsAll);
        EXPECT_EQ(gate.listedFolder(folder).valid(), c.ownsAll);
    }
}

// Opening refreshes only the copy this program made for this project file
// that still holds the recorded bytes: never a file that merely has the
// source's name, one replaced since, nor a copy made for another project.
TEST_F(TrustRecordsTest, RefreshTakesOnlyACopyRecordedForThisProjectFile) {
    enum class Copy { SameNameOnly, Recorded, ReplacedSince, RecordedForAnother };
    const struct Case {
        const char* name;
        Copy copy;
        bool refreshed;
    } cases[] = {
        {"a file that merely has the source's name", Copy::SameNameOnly, false},
        {"the copy recorded for this project file", Copy::Recorded, true},
        {"the recorded copy replaced since", Copy::ReplacedSince, false},
        {"a copy recorded for another project file", Copy::RecordedForAnother, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QStringLiteral("cas%1/").arg(++round);
        const QString work = path(base + "cours");
        const QString source = put(base + "recu/autre.vpd", "version 1");
        const QString copy =
            put(base + "cours/autre.vpd", c.copy == Copy::SameNameOnly ? "mes notes" : "version 1");
        const QString mine = put(base + "cours/cours.vpd");
        const QString other = put(base + "cours/autre_projet.vpd");
        shell::ProjectFileGate recorder;
        recorder.begin(work, c.copy == Copy::RecordedForAnother ? other : mine);
        // The source the author chose with a dialog, as every copy's source is.
        recorder.choose(source);
        recorder.recordCopy(source, copy);
        if (c.copy == Copy::ReplacedSince) {
            ASSERT_TRUE(writeBytes(copy, "mes notes du jour"));
        }
        const QByteArray before = fileBytes(copy);
        ASSERT_TRUE(writeBytes(source, "version 2"));

        shell::ProjectFileGate gate;
        gate.begin(work, mine);
        EXPECT_EQ(shell::RefreshWorkCopy(gate, source, gate.heldWorkFolder(work), {}, "autre.vpd"),
                  c.refreshed);
        EXPECT_EQ(fileBytes(copy), c.refreshed ? QByteArray("version 2") : before);
    }
}

TEST_F(TrustRecordsTest, FormerSettingsGroupsAreRemovedAtTheFirstStart) {
    ASSERT_TRUE(QDir().mkpath(shell::SettingsFolder()));
    ASSERT_TRUE(
        writeBytes(shell::SettingsFilePath(),
                   "[Module1]\r\nFolderName=C:\\cours\r\n[DossiersDeTravail]\r\nNombre=1\r\n1=/home/a\r\n"
                   "[FichiersChoisis]\r\n[CopiesDeTravail]\r\nab12=/x\t/y\r\n[Module2]\r\nImgPath=/img\r\n"));
    EXPECT_TRUE(shell::RemoveFormerTrustGroups());
    EXPECT_EQ(fileBytes(shell::SettingsFilePath()),
              QByteArray("[Module1]\r\nFolderName=C:\\cours\r\n[Module2]\r\nImgPath=/img\r\n"));
    const QDateTime written = QFileInfo(shell::SettingsFilePath()).lastModified();
    EXPECT_FALSE(shell::RemoveFormerTrustGroups());
    EXPECT_EQ(QFileInfo(shell::SettingsFilePath()).lastModified(), written);
}

// The store lies in the user's data folder (the test's own), and what was
// recorded is found again once the store is closed and opened anew.
TEST_F(TrustRecordsTest, RecordsSurviveAReopenOfTheStore) {
    const QString mine = put("a/cours.vpd");
    const QString work = path("ailleurs");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString key = shell::ProjectFileKey(mine);
    ASSERT_TRUE(shell::TrustRecords::addWorkFolder(key, QFileInfo(work).canonicalFilePath()));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/un.png", "/x/deux.png"}));
    ASSERT_TRUE(shell::TrustRecords::addCopy(key, "/w/img/un.png", {"/x/un.png", 5, 7, "abc"}));
    shell::TrustRecords::close();

    EXPECT_TRUE(QFileInfo(shell::TrustRecordsPath()).isFile());
    EXPECT_TRUE(shell::TrustRecordsPath().startsWith(QFile::decodeName(qgetenv("XDG_DATA_HOME"))));
    EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(key, QFileInfo(work).canonicalFilePath()));
    QStringList chosen = shell::TrustRecords::chosenFiles(key);
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{"/x/deux.png", "/x/un.png"}));
    const auto copy = shell::TrustRecords::copy(key, "/w/img/un.png");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->source, "/x/un.png");
    EXPECT_EQ(copy->digest, "abc");
    EXPECT_FALSE(shell::TrustRecords::hasWorkFolder(shell::ProjectFileKey(put("b/cours.vpd")),
                                                    QFileInfo(work).canonicalFilePath()));
}

namespace {

// Sets when key's project was last opened, through a connection of the
// test's own; false when the store has no such project.
bool setLastUse(const QString& key, qint64 used) {
    int changed = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("essai"));
        db.setDatabaseName(shell::TrustRecordsPath());
        QSqlQuery update(db);
        if (db.open() && update.prepare(QStringLiteral("UPDATE projects SET used = ? WHERE file = ?"))) {
            update.addBindValue(used);
            update.addBindValue(key);
            if (update.exec()) changed = update.numRowsAffected();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("essai"));
    return changed == 1;
}

} // namespace

// Records are forgotten by last use and count, never because a file is
// absent now: a project not opened for two years goes, and past the most
// kept those unused longest; a project whose file, working folder and chosen
// files are away (a USB stick taken out) stays whole.
TEST_F(TrustRecordsTest, PruningForgetsByLastUseAndCountNeverByAbsence) {
    // A store of this test's own: the counts are of its projects only.
    const vellumo::testing::StoreFolder own(path("donnees"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 day = 24LL * 3600 * 1000;
    const QString photo = QFileInfo(put("cle/photo.png")).canonicalFilePath();
    const QString copy = QFileInfo(put("cle/travail/img/photo.png")).canonicalFilePath();
    const QString away = shell::ProjectFileKey(put("cle/cours.vpd"));
    const QString old = shell::ProjectFileKey(put("p/ancien.vpd"));
    ASSERT_TRUE(shell::TrustRecords::addWorkFolder(away, QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(away, {photo}));
    ASSERT_TRUE(shell::TrustRecords::addCopy(away, copy, {photo, 1, 1, "a"}));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(old, {photo}));
    ASSERT_TRUE(setLastUse(old, now - 2 * 366 * day));
    ASSERT_TRUE(QDir(path("cle")).removeRecursively());

    EXPECT_EQ(shell::TrustRecords::prune(), 1);
    EXPECT_EQ(shell::TrustRecords::chosenFiles(away), QStringList{photo});
    EXPECT_TRUE(shell::TrustRecords::copy(away, copy));
    EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(away, QFileInfo(copy).absolutePath()));
    EXPECT_TRUE(shell::TrustRecords::chosenFiles(old).isEmpty());

    // Past the most project files kept, those unused longest go first.
    QStringList others;
    for (int i = 0; i < 5; ++i) {
        others << shell::ProjectFileKey(put(QStringLiteral("q/autre%1.vpd").arg(i)));
        ASSERT_TRUE(shell::TrustRecords::addChosenFiles(others.last(), {photo}));
        ASSERT_TRUE(setLastUse(others.last(), now - (10 - i) * day));
    }
    EXPECT_EQ(shell::TrustRecords::prune(3), 3);
    EXPECT_EQ(shell::TrustRecords::chosenFiles(away), QStringList{photo});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shell::TrustRecords::chosenFiles(others[i]).isEmpty(), i < 3) << i;
}

// The author's project on a USB stick, its working folder and reference
// picture there too: taken out while other projects are opened (and the
// store pruned), then brought back, it is its own again and nothing of it
// is outside.
TEST_F(TrustRecordsTest, AProjectAwayAMomentIsKnownWhenItComesBack) {
    const QString stick = path("cle"), out = path("cle-retiree");
    const QString work = stick + "/Travail/cours";
    const QString mine = put("cle/Documents/cours.vpd");
    const QString photo = put("cle/Images/photo.png");
    ASSERT_TRUE(QDir().mkpath(work));
    {
        shell::ProjectFileGate author;
        author.begin(work, mine);
        author.confirmWorkFolder(work);
        author.choose(photo);
        author.saved(mine, shell::IdentifyFile(mine));
    }
    ASSERT_TRUE(QDir().rename(stick, out));
    for (int i = 0; i < 3; ++i) {
        shell::ProjectFileGate other;
        other.begin(path("autres"), put(QStringLiteral("autres/projet%1.vpd").arg(i)));
        other.confirmWorkFolder(path("autres"));
    }
    shell::TrustRecords::stopPruning();
    shell::TrustRecords::prune();
    ASSERT_TRUE(QDir().rename(out, stick));

    shell::ProjectFileGate reopened;
    reopened.begin(work, mine);
    EXPECT_TRUE(reopened.ownWorkFolder());
    EXPECT_TRUE(reopened.open(photo));
}

// A store that cannot be written, a damaged one, an SQLite file of another
// form, or one of a newer version: the author is told once, the file named
// and the cause said; a damaged store or one of another form is kept (aside
// when it can be moved), never dropped; a newer one is neither read nor
// written; the session's decisions still hold, and so do those a read-only
// store of this form holds.
TEST_F(TrustRecordsTest, AStoreThatCannotBeKeptIsToldOnceAndLosesNothing) {
    enum class Store { None, Kept, Damaged, OtherForm, Newer };
    const struct Case {
        const char* name;
        Store store;
        bool readOnly;
        const char* told;
    } cases[] = {
        {"dossier en lecture seule", Store::None, true, "ne peut pas être écrit"},
        {"fichier dans un dossier en lecture seule", Store::Kept, true, "ne peut pas être écrit"},
        {"fichier endommagé", Store::Damaged, false, "Il a été mis de côté sous le nom"},
        {"fichier endommagé en lecture seule", Store::Damaged, true, "Il ne peut pas être mis de côté"},
        {"fichier SQLite d'une autre forme", Store::OtherForm, false, "n'a pas la forme de ce fichier"},
        {"fichier d'une version plus récente", Store::Newer, false, "une version plus récente"},
    };
    const QByteArray damaged = QByteArray("Ceci n'est pas un fichier de choix.\n").repeated(200);
    // An SQLite file written by another program than this one.
    const auto makeSqliteFile = [](const QString& file, const QString& statements) {
        bool made = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autre"));
            db.setDatabaseName(file);
            made = db.open();
            for (const QString& statement : statements.split(u';'))
                made = made && QSqlQuery(db).exec(statement);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("autre"));
        return made;
    };
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString mine = put("projets/cours.vpd");
    const QString key = shell::ProjectFileKey(mine);
    const QString before = QFileInfo(put("projets/avant/a.png")).canonicalFilePath();
    const QString work = QFileInfo(put("projets/travail/b.png")).absolutePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = path(QStringLiteral("donnees/") + QString::fromUtf8(c.name));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString store = shell::TrustRecordsPath();
        ASSERT_TRUE(store.startsWith(data));
        const QString folder = QFileInfo(store).absolutePath();
        {
            ReadOnlyFolder sealed(folder);
            if (c.store == Store::Kept) {
                ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {before}));
                shell::TrustRecords::close();
            }
            if (c.store == Store::Damaged) {
                ASSERT_TRUE(writeBytes(store, damaged));
            }
            if (c.store == Store::OtherForm || c.store == Store::Newer) {
                const QString form =
                    c.store == Store::Newer
                        ? "CREATE TABLE projects(id INTEGER PRIMARY KEY, file TEXT, used INTEGER, "
                          "size INTEGER, digest TEXT, lieu TEXT); PRAGMA user_version = 3"
                        : "CREATE TABLE projects(id INTEGER PRIMARY KEY, nom TEXT)";
                ASSERT_TRUE(makeSqliteFile(store, form));
            }
            const QByteArray found = fileBytes(store);
            if (c.readOnly && !sealed.seal()) {
                std::printf("%s: no read-only folder here, not tried\n", c.name);
                continue;
            }

            shell::ScriptedMessages told;
            const shell::ScopedMessageService service(&told);
            EXPECT_TRUE(shell::TrustRecords::addWorkFolder(key, work));
            EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {work + "/b.png"}));
            EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(key, work));
            QStringList chosen = shell::TrustRecords::chosenFiles(key);
            chosen.sort();
            const QStringList expected =
                c.store == Store::Kept ? QStringList{before, work + "/b.png"} : QStringList{work + "/b.png"};
            EXPECT_EQ(chosen, expected);
            ASSERT_EQ(told.messages.size(), 1u);
            const QString text = told.messages[0].prompt;
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(store))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("(dossier de travail, fichiers choisis)")));

            if (c.store == Store::Damaged || c.store == Store::OtherForm) {
                const QStringList aside =
                    QDir(folder).entryList({QStringLiteral("decisions-endommagé_*.sqlite")}, QDir::Files);
                if (c.readOnly) {
                    EXPECT_TRUE(aside.isEmpty());
                    EXPECT_EQ(fileBytes(store), found);
                } else {
                    ASSERT_EQ(aside.size(), 1);
                    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder + u'/' + aside[0])));
                    EXPECT_EQ(fileBytes(folder + u'/' + aside[0]), found);
                }
            }
            // A newer version's store is left exactly as it was.
            if (c.store == Store::Newer) {
                EXPECT_EQ(fileBytes(store), found);
            }
            shell::TrustRecords::close();
            // The new store keeps what was decided after the damaged one.
            EXPECT_EQ(shell::TrustRecords::hasWorkFolder(key, work), !c.readOnly && c.store != Store::Newer);
            EXPECT_EQ(told.messages.size(), 1u);
            shell::TrustRecords::close();
        }
    }
    qputenv("XDG_DATA_HOME", dataHome);
}

// A store that opened fine and then refuses a write (the disk filled up):
// the decision being written, the later ones and what the file held hold
// for the rest of the session, on every thread, and the author is told once.
TEST_F(TrustRecordsTest, AStoreWhoseWritesFailLaterIsToldOnceAndLosesNothing) {
    vellumo::testing::FullDisk disk;
    if (!disk.mounted()) {
        std::printf("no small file system here, not tried\n");
        return;
    }
    const vellumo::testing::StoreFolder own(disk.path());
    const QString store = shell::TrustRecordsPath();
    const QString key = shell::ProjectFileKey(put("projets/cours.vpd"));
    const QString before = QFileInfo(put("projets/avant/a.png")).canonicalFilePath();
    const QString work = QFileInfo(put("projets/travail/b.png")).absolutePath();
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {before}));
    disk.fill(0);
    {
        shell::ScriptedMessages told;
        const shell::ScopedMessageService service(&told);
        EXPECT_TRUE(shell::TrustRecords::addWorkFolder(key, work));
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {work + "/b.png"}));
        EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(key, work));
        QStringList chosen = shell::TrustRecords::chosenFiles(key);
        chosen.sort();
        EXPECT_EQ(chosen, (QStringList{before, work + "/b.png"}));
        bool seenElsewhere = false;
        std::unique_ptr<QThread> other(
            QThread::create([&] { seenElsewhere = shell::TrustRecords::hasWorkFolder(key, work); }));
        other->start();
        other->wait();
        EXPECT_TRUE(seenElsewhere);

        ASSERT_EQ(told.messages.size(), 1u);
        const QString text = told.messages[0].prompt;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(store))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ne peut pas être écrit.\r\nLe disque est plein.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Ils valent jusqu'à la fermeture de")))
            << text.toStdString();
    }
}

// A pruning the store refuses (the disk filled up) is told once, with its
// cause, and forgets nothing.
TEST_F(TrustRecordsTest, AFailedPruningIsTold) {
    // Room for the store and its log until the disk is filled.
    vellumo::testing::FullDisk disk(true, "8m");
    if (!disk.mounted()) {
        std::printf("no small file system here, not tried\n");
        return;
    }
    const vellumo::testing::StoreFolder own(disk.path());
    const QString photo = QFileInfo(put("p/photo.png")).canonicalFilePath();
    QStringList old;
    for (int i = 0; i < 40; ++i) {
        old << shell::ProjectFileKey(put(QStringLiteral("p/ancien%1.vpd").arg(i)));
        ASSERT_TRUE(shell::TrustRecords::addChosenFiles(old.last(), {photo}));
        ASSERT_TRUE(setLastUse(old.last(), QDateTime::currentMSecsSinceEpoch() -
                                               3 * shell::TrustRecords::kForgottenAfterMs / 2));
    }
    disk.fill(0);
    shell::ScriptedMessages told;
    const shell::ScopedMessageService service(&told);
    EXPECT_EQ(shell::TrustRecords::prune(), -1);
    EXPECT_EQ(shell::TrustRecords::prune(), -1);
    ASSERT_EQ(told.messages.size(), 1u);
    const QString text = told.messages[0].prompt;
    EXPECT_TRUE(text.contains(QStringLiteral("n'a pas pu oublier les choix faits pour les projets")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(shell::TrustRecordsPath()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Le disque est plein."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" essaiera de nouveau au prochain démarrage.")))
        << text.toStdString();
    for (const QString& key : std::as_const(old))
        EXPECT_EQ(shell::TrustRecords::chosenFiles(key), QStringList{photo});
}

// A store another program holds for long (a write it never ends): the
// window's thread waits only a moment for it, once a session, then goes on
// with the session's store in memory, saying why.
TEST_F(TrustRecordsTest, AStoreHeldByAnotherProgramDelaysTheWindowOnlyAMoment) {
    // A store of this test's own: the session leaves it for one in memory.
    const vellumo::testing::StoreFolder own(path("donnees"));
    const QString key = shell::ProjectFileKey(put("a/cours.vpd"));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/un.png"}));
    shell::TrustRecords::close();
    const QString store = shell::TrustRecordsPath();
    QProcess holder;
    holder.setProgram(QStringLiteral("sqlite3"));
    holder.setArguments({store});
    holder.start();
    if (!holder.waitForStarted()) {
        std::printf("no sqlite3 program here, not tried\n");
        return;
    }
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    holder.write(
        "BEGIN IMMEDIATE;\nINSERT INTO projects(file) VALUES('/autre/cours.vpd');\nSELECT 'tenu';\n");
    while (!holder.readAllStandardOutput().contains("tenu"))
        ASSERT_TRUE(holder.waitForReadyRead(30000));

    shell::ScriptedMessages told;
    const shell::ScopedMessageService service(&told);
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/deux.png"}));
    EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/trois.png"}));
    // Five seconds at every start before: now one short wait.
    EXPECT_LT(waited.elapsed(), 2500);
    EXPECT_EQ(shell::TrustRecords::chosenFiles(key).size(), 3);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_TRUE(told.messages[0].prompt.contains(QStringLiteral("est utilisé par un autre programme")))
        << told.messages[0].prompt.toStdString();
    shell::TrustRecords::close();
    // Out of the session's way, the store is as the other program left it.
}

// Another instance writing to the store at the same moment is waited for,
// not taken for a store that cannot be written: the other lets go once the
// write is seen waiting for it.
TEST_F(TrustRecordsTest, AStoreBusyAMomentIsWaitedFor) {
    const QString key = shell::ProjectFileKey(put("a/cours.vpd"));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/un.png"}));
    const QString store = shell::TrustRecordsPath();
    const QString writer = vellumo::testing::ThisThread();
    std::atomic<bool> holding = false;
    std::atomic<bool> seenWaiting = false;
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autre"));
            db.setDatabaseName(store);
            db.open();
            QSqlQuery write(db);
            write.exec(QStringLiteral("BEGIN IMMEDIATE"));
            write.exec(QStringLiteral("INSERT INTO projects(file) VALUES('/autre/cours.vpd')"));
            holding = true;
            QElapsedTimer watched;
            watched.start();
            while (!(seenWaiting = vellumo::testing::ThreadSleeps(writer)) && watched.elapsed() < 60000)
                QThread::yieldCurrentThread();
            write.exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("autre"));
    }));
    other->start();
    while (!holding)
        QThread::yieldCurrentThread();

    shell::ScriptedMessages told;
    const shell::ScopedMessageService service(&told);
    EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/deux.png"}));
    other->wait();
    EXPECT_TRUE(seenWaiting) << "the write was never seen waiting for the store";
    EXPECT_TRUE(told.messages.empty());
    shell::TrustRecords::close();
    EXPECT_EQ(shell::TrustRecords::chosenFiles(key).size(), 2);
}

namespace {

enum class StoreFault { Damaged, Empty, OtherProgram, Link, Locked, ReadOnly, Full };

struct StoreAtStartCase {
    const char* name;
    StoreFault fault;
    const char* told; // what the author reads of it
    bool setAside;    // the file kept aside, a new store made in its place
    // What it says of the choices made before, when it says more than "told".
    const char* before = "";
};

constexpr StoreAtStartCase kStoreAtStartCases[] = {
    // Another store was set aside in this very second already.
    {"Damaged", StoreFault::Damaged, "est endommagé.", true},
    // A first start stopped right after making the file leaves it so: no
    // choice is said lost, since she may have made none.
    {"Empty", StoreFault::Empty, "est vide.", true,
     "Il ne contenait aucun choix\u00A0: si vous en aviez fait, ils vous seront demandés de nouveau."},
    // An SQLite file of another program's: never taken over.
    {"OtherProgramsStore", StoreFault::OtherProgram, "n'a pas la forme de ce fichier.", true},
    // A link, here to a store of this form elsewhere: never followed.
    {"Link", StoreFault::Link, "est un lien vers un autre fichier.", true},
    {"Locked", StoreFault::Locked, "est utilisé par un autre programme.", false},
    {"ReadOnly", StoreFault::ReadOnly, "ne peut pas être écrit.", false},
    {"Full", StoreFault::Full, "ne peut pas être écrit.\r\nLe disque est plein.", false},
};

// Each case by its name, in the test list.
[[maybe_unused]] void PrintTo(const StoreAtStartCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreAtStart : public ::testing::TestWithParam<StoreAtStartCase> {};

} // namespace

// A store found unusable when the program starts: the program goes on, the
// author is told once in plain French what happened, a damaged or empty
// file is kept aside under a name of its own (never replaced silently) and
// a new store holds what is decided from then on; a store that cannot be
// written keeps what it holds readable and the session's decisions in
// memory.
TEST_P(StoreAtStart, IsToldOnceAndKeepsEveryDecisionItCan) {
    const StoreAtStartCase& c = GetParam();
    QTemporaryDir dir;
    std::unique_ptr<vellumo::testing::FullDisk> disk;
    QString data = dir.path() + "/donnees";
    if (c.fault == StoreFault::Full) {
        disk = std::make_unique<vellumo::testing::FullDisk>(true, "1m");
        if (!disk->mounted()) GTEST_SKIP() << "no small file system here";
        data = disk->path();
    }
    const vellumo::testing::StoreFolder own(data);
    const QString store = shell::TrustRecordsPath();
    const QString folder = QFileInfo(store).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    std::unique_ptr<ReadOnlyFolder> sealed;
    if (c.fault == StoreFault::ReadOnly) sealed = std::make_unique<ReadOnlyFolder>(folder);
    const QString key = shell::ProjectFileKey(dir.path() + "/cours.vpd");
    const QString work = QFileInfo(dir.path()).canonicalFilePath() + "/travail";
    // Decided at an earlier start.
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/avant/a.png"}));
    shell::TrustRecords::close();
    for (const char* log : {"-wal", "-shm"})
        QFile::remove(store + log);

    QProcess holder;
    const auto release = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    const QByteArray damaged = QByteArray("Ceci n'est pas un fichier de choix.\n").repeated(100);
    switch (c.fault) {
    case StoreFault::Damaged:
        ASSERT_TRUE(writeBytes(store, damaged));
        for (int second = 0; second < 3; ++second)
            ASSERT_TRUE(writeBytes(folder + u'/' +
                                       shell::BackupVersionName(QStringLiteral("decisions-endommagé.sqlite"),
                                                                QDateTime::currentDateTime().addSecs(second)),
                                   "un autre"));
        break;
    case StoreFault::Empty:
        ASSERT_TRUE(writeBytes(store, {}));
        break;
    case StoreFault::OtherProgram: {
        ASSERT_TRUE(QFile::remove(store));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autre"));
            other.setDatabaseName(store);
            ASSERT_TRUE(other.open());
            QSqlQuery make(other);
            ASSERT_TRUE(make.exec(QStringLiteral("CREATE TABLE notes(texte TEXT)")));
            ASSERT_TRUE(make.exec(QStringLiteral("INSERT INTO notes VALUES('à lire')")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("autre"));
        break;
    }
    case StoreFault::Link:
        ASSERT_TRUE(QFile::rename(store, dir.path() + "/ailleurs.sqlite"));
        ASSERT_TRUE(QFile::link(dir.path() + "/ailleurs.sqlite", store));
        break;
    case StoreFault::Locked:
        holder.start(QStringLiteral("sqlite3"), {store});
        if (!holder.waitForStarted()) GTEST_SKIP() << "no sqlite3 program here";
        holder.write(
            "BEGIN IMMEDIATE;\nINSERT INTO projects(file) VALUES('/autre/cours.vpd');\nSELECT 'tenu';\n");
        while (!holder.readAllStandardOutput().contains("tenu"))
            ASSERT_TRUE(holder.waitForReadyRead(30000));
        break;
    case StoreFault::ReadOnly:
        if (!sealed->seal()) GTEST_SKIP() << "no read-only folder here";
        break;
    case StoreFault::Full:
        disk->fill(0);
        break;
    }
    const QByteArray found = fileBytes(store);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QByteArray linked = fileBytes(dir.path() + "/ailleurs.sqlite");

    // The start and what follows it.
    shell::ScriptedMessages told;
    {
        const shell::ScopedMessageService service(&told);
        EXPECT_TRUE(shell::TrustRecords::addWorkFolder(key, work));
        EXPECT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/apres/b.png"}));
        EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(key, work));
        QStringList chosen = shell::TrustRecords::chosenFiles(key);
        chosen.sort();
        const QStringList expected =
            c.setAside ? QStringList{"/apres/b.png"} : QStringList{"/apres/b.png", "/avant/a.png"};
        EXPECT_EQ(chosen, expected);
    }
    ASSERT_EQ(told.messages.size(), 1u);
    const QString text = told.messages[0].prompt;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(store))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.before))) << text.toStdString();
    QStringList aside = QDir(folder).entryList({"decisions-endommagé_*.sqlite"}, QDir::Files);
    for (const QString& name : before)
        aside.removeAll(name);
    if (c.setAside) {
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(fileBytes(folder + u'/' + aside[0]), found);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder + u'/' + aside[0]))) << text.toStdString();
        // Nothing was written where the link led.
        EXPECT_EQ(fileBytes(dir.path() + "/ailleurs.sqlite"), linked);
        // The next start finds the new store as it was left, and says nothing.
        shell::TrustRecords::close();
        const shell::ScopedMessageService service(&told);
        EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(key, work));
        EXPECT_EQ(told.messages.size(), 1u);
    } else {
        EXPECT_TRUE(aside.isEmpty());
    }
    shell::TrustRecords::close();
}

// A first start on a full disk cannot make the store: it says so, and
// leaves no empty file in its place that a later start would take for a
// store whose choices were lost.
TEST(StoreAtStartOnAFullDisk, LeavesNoStoreToTellOfLater) {
    vellumo::testing::FullDisk disk(true, "1m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system here";
    const vellumo::testing::StoreFolder own(disk.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shell::TrustRecordsPath()).absolutePath()));
    const auto start = [&](QString* told) {
        QProcess program;
        program.start(vellumo::testing::binPath(QStringLiteral("vellumo_records")),
                      {"start", disk.path() + "/cours.vpd", "/travail"});
        EXPECT_TRUE(program.waitForFinished(60000));
        *told = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode() == 0;
    };
    disk.fill(0);
    QString told;
    EXPECT_TRUE(start(&told));
    EXPECT_TRUE(told.contains("Le disque est plein.")) << told.toStdString();
    ASSERT_TRUE(QFile::remove(disk.path() + "/filler"));
    EXPECT_TRUE(start(&told));
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreAtStart, ::testing::ValuesIn(kStoreAtStartCases),
                         [](const ::testing::TestParamInfo<StoreAtStartCase>& info) {
                             return std::string(info.param.name);
                         });

// Two programs starting at the same moment on a damaged store: it is set
// aside once, under a name of its own, one of them says so, and neither
// loses what it decided (both are in the new store).
TEST(StoreAtStartTogether, TwoProgramsOnADamagedStoreLoseNothing) {
    QTemporaryDir dir;
    const QString driver = vellumo::testing::binPath(QStringLiteral("vellumo_records"));
    const QByteArray damaged = QByteArray("Ceci n'est pas un fichier de choix.\n").repeated(100);
    for (int round = 1; round <= 50; ++round) {
        SCOPED_TRACE(round);
        const QString data = dir.path() + QStringLiteral("/donnees%1").arg(round);
        const vellumo::testing::StoreFolder own(data);
        const QString store = shell::TrustRecordsPath();
        const QString folder = QFileInfo(store).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeBytes(store, damaged));
        QProcess programs[2];
        for (int i = 0; i < 2; ++i)
            programs[i].start(driver, {"start", QStringLiteral("/projets/cours%1.vpd").arg(i),
                                       QStringLiteral("/travail%1").arg(i)});
        QString told;
        for (QProcess& program : programs) {
            ASSERT_TRUE(program.waitForFinished(60000));
            EXPECT_EQ(program.exitCode(), 0);
            told += QString::fromUtf8(program.readAllStandardError());
        }
        EXPECT_EQ(told.count(QStringLiteral("Il a été mis de côté sous le nom")), 1) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("ne peut pas"))) << told.toStdString();
        const QStringList aside = QDir(folder).entryList({"decisions-endommagé_*.sqlite"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(fileBytes(folder + u'/' + aside[0]), damaged);
        shell::ScriptedMessages quiet;
        const shell::ScopedMessageService service(&quiet);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(QStringLiteral("/projets/cours%1.vpd").arg(i),
                                                           QStringLiteral("/travail%1").arg(i)));
        EXPECT_TRUE(quiet.messages.empty());
    }
}

// Between a save's record of the file it is about to write and the file in
// place, both the former file and the new one are the author's; once in
// place only the new one is, and a save under a new name carries what was
// decided for the former file in the same write.
TEST_F(TrustRecordsTest, AFileAboutToBeWrittenHoldsBesideTheOneItReplaces) {
    const vellumo::testing::StoreFolder own(path("donnees"));
    const QString key = shell::ProjectFileKey(put("p/cours.vpd", "version 1"));
    const shell::FileIdentity first = shell::IdentifyBytes("version 1"),
                              second = shell::IdentifyBytes("version 2");
    ASSERT_TRUE(shell::TrustRecords::own(key, first, false));
    ASSERT_TRUE(shell::TrustRecords::addChosenFiles(key, {"/x/un.png"}));
    ASSERT_TRUE(shell::TrustRecords::expect(key, second, true));
    EXPECT_TRUE(shell::TrustRecords::madeFor(key, first));
    EXPECT_TRUE(shell::TrustRecords::madeFor(key, second));
    EXPECT_FALSE(shell::TrustRecords::madeFor(key, shell::IdentifyBytes("version 3")));
    ASSERT_TRUE(shell::TrustRecords::own(key, second, true));
    EXPECT_FALSE(shell::TrustRecords::madeFor(key, first));
    EXPECT_TRUE(shell::TrustRecords::madeFor(key, second));
    EXPECT_EQ(shell::TrustRecords::chosenFiles(key), QStringList{"/x/un.png"});

    // Saved as another file: carried before and after, never the files
    // expected at the former path.
    ASSERT_TRUE(shell::TrustRecords::expect(key, shell::IdentifyBytes("version 4"), true));
    const QString other = shell::ProjectFileKey(path("p/autre.vpd"));
    const shell::CarriedRecords carried{key, "/travail", {"/x/deux.png"}};
    ASSERT_TRUE(shell::TrustRecords::expect(other, second, false, carried));
    EXPECT_TRUE(shell::TrustRecords::madeFor(other, second));
    EXPECT_FALSE(shell::TrustRecords::madeFor(other, shell::IdentifyBytes("version 4")));
    ASSERT_TRUE(shell::TrustRecords::own(other, second, false, carried));
    EXPECT_TRUE(shell::TrustRecords::hasWorkFolder(other, "/travail"));
    QStringList chosen = shell::TrustRecords::chosenFiles(other);
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{"/x/deux.png", "/x/un.png"}));
    EXPECT_FALSE(shell::TrustRecords::madeFor(other, shell::IdentifyBytes("version 4")));
}
