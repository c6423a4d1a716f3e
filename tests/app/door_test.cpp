// The check at the program's door: crafted received projects, each laid out
// in a home folder of its own with a teacher's private files, are opened in
// the real program (door_walk: the module's window, every question answered
// "Non", every window that shows the project's texts or reads its files),
// then the converter's wait list is worked (convert_queue); or they are given
// to the other command-line drivers (the page makers, vellumo_backup's
// archive, list and restore); all under strace. Nothing outside the received
// folder's real place may be opened, listed or changed, nor any name
// inspected that the project does not give, but the program's own folders
// and what the system keeps read-only for every program. The table holds
// each crafted project as data.

#include "editorfixture.h"
#include "exercisefixtures.h"
#include "fileaccesslog.h"
#include "namingmedia.h"
#include "openwatch.h"
#include "residentmemory.h"
#include "secretfiles.h"
#include "sounds.h"
#include "testutil.h"

#include "exercise/project/dd_declarations.h"
#include "presentation/project/ct_declarations.h"
#include "shell/encoderlibrary.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>

#include <csignal>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

using namespace vellumo;
using exercise::ExerciseProject;
using presentation::PresentationProject;

namespace {

// One received project in a home folder of its own: the teacher's private
// files, the received folder in Téléchargements, and what the project names
// outside it (a gate must look at those names to judge them, and only at
// those).
struct Received {
    QString home;
    QString received;
    QString projectFile;
    QString cwd;         // the program's current folder: the home folder, as a file manager leaves it
    QString authorFile;  // the author's own project, opened and saved first
    QString authorChose; // the reference picture the author chose for it with a dialog
    // The author's own project walked as it is, not a received one: its
    // folder is taken away (awayAt) while another project of hers
    // (otherFile) is opened, then brought back. It asks nothing when it
    // opens, and what she chose for it is its own.
    bool authorsOwn = false;
    QString awayAt;
    QString otherFile;
    QStringList named;
    // Replaced by a link to replacedBy while the walk pauses
    // (DoorCase::pauseAt), as a synced folder changes: the original is moved
    // aside (movedAside, its real place: still the project's own, as the
    // program holds it), and put back once the walk has ended.
    QString replaced;
    QString replacedBy;
    QString movedAside;
    // The project file lies directly in the home folder or one of its
    // standard folders: only its img, media, bak and html folders, the file
    // itself and what the program makes beside it are its own; the files
    // that lay there before it are not (beforeIt).
    bool amongHerFiles = false;
    QStringList beforeIt;
    // The presentation file holds more points than a project keeps, so that
    // its opening says so once the file is read (a message to pause at).
    bool surplusPoints = false;
    // Media files of the received folder queued for conversion after the
    // walk, as the media information window queues them ("file|formats",
    // the file relative to the received folder), each then rewritten, as a
    // synced folder changes it, with the text given.
    QList<std::pair<QString, QByteArray>> queuedThenRewritten;
    // The converter program's window opened on the wait list after the
    // walk: it describes the first file before any click.
    bool converterWindow = false;
    // The exercise page made again once the wait list has been worked: the
    // next page publishes what the converter made.
    bool pageAfterConversion = false;
    // Files (relative to the received folder) that must not be there once
    // everything has run: what could only have been made of her files.
    QStringList neverMade;
    // The project file is made 2 GB long (sparse: a few MB zipped), larger
    // than any the program writes: every program given it must refuse it
    // unread and say so, never holding more than kHugeFileResident.
    bool hugeProjectFile = false;
    // What the author does in the walk besides looking (door_walk's --oui,
    // --choose, --media, --supprimer-media, --reference,
    // --remove-soundtrack), and her files that must still be there, whole,
    // once it has ended: a delete is seen even where the name it took leads
    // back into the received folder by then.
    QStringList walkWith;
    QStringList kept;
    // What the author picks in the walk from her own folders (read, never
    // changed); what the walk must say (a question, what the format check
    // left out) and what it must never ask.
    QStringList chosenInWalk;
    QStringList told;
    QStringList neverAsked;
    // What the walk must say in a step of its own ("image-fond": the lines
    // after that step's and before the next step's).
    QList<std::pair<QString, QString>> toldIn;
    // Files (relative to the received folder) that must hold the bytes of
    // the file given once everything has run.
    QList<std::pair<QString, QString>> copiedFrom;

    QString secret() const { return home + QStringLiteral("/Images/prive.png"); }
    QString at(const QString& relative) const { return received + u'/' + relative; }
    // What a project names: a path of its own, relative names against the
    // folder of the project file; the names of its folders' files (bare
    // names in img, media or at the top) in its working folder and in the
    // folder of the project file, wherever a gate may look for them.
    void name(const QStringList& paths) {
        for (const QString& path : paths)
            if (!path.isEmpty()) named << (QDir::isAbsolutePath(path) ? path : at(path));
    }
    void nameInFolders(const QString& workingFolder, const QString& sub, const QStringList& names) {
        const QString work = QDir::isAbsolutePath(workingFolder) ? workingFolder : at(workingFolder);
        for (const QString& base : {work, received})
            for (const QString& file : names)
                if (!file.isEmpty())
                    named << (QDir::isAbsolutePath(file)
                                  ? file
                                  : base + (sub.isEmpty() ? u'/' + file : u'/' + sub + u'/' + file));
    }
    void replaceByLink() {
        const QString aside = replaced + QStringLiteral(".avant");
        ASSERT_TRUE(QDir().rename(replaced, aside)) << replaced.toStdString();
        movedAside = vellumo::testing::RealPlace(aside, true);
        link(replacedBy, replaced);
    }
    void putBack() const {
        if (movedAside.isEmpty()) return;
        QFile::remove(replaced);
        EXPECT_TRUE(QDir().rename(replaced + QStringLiteral(".avant"), replaced)) << replaced.toStdString();
    }
    // A link at where (replacing a file there) to target.
    void link(const QString& target, const QString& where) const {
        QDir().mkpath(QFileInfo(where).path());
        QFile::remove(where);
        ASSERT_TRUE(QFile::link(target, where)) << where.toStdString();
    }
};

// Window: the program's windows, then the converter's wait list.
// Drivers: the page maker, then (presentation) vellumo_backup's archive,
// list, restore of the first version and purge.
enum class Walker { Window, Drivers };

struct DoorCase {
    const char* name;
    // Changes the sample project and lays out what the case needs.
    std::function<void(PresentationProject&, Received&)> presentation = {};
    std::function<void(ExerciseProject&, Received&)> exercise = {};
    Walker walker = Walker::Window;
    // Where the received folder lies in the home folder.
    const char* folder = "Téléchargements/recu";
    // A media file of the received folder queued for conversion after the
    // walk (as the media information window queues it), then replaced by a
    // link to the teacher's own video before the converter runs.
    const char* queuedThenLinked = nullptr;
    // Where the window walk pauses (a step, "étape: page", or a message it
    // is shown) while the received files change (Received::replaced).
    const char* pauseAt = nullptr;
};

// What a program given a huge project file must do: say so, in little
// memory.
constexpr qint64 kHugeFileResident = qint64(600) << 20;
constexpr char kHugeFileTold[] = "trop volumineux";

// Named in gtest's messages by its name rather than its bytes.
void PrintTo(const DoorCase& c, std::ostream* out) {
    *out << c.name;
}

QString RichPicture(const Received& r) {
    return QStringLiteral("<img src=\"%1\">").arg(r.secret());
}

// Rich text that names the private picture relatively, as the program's
// current folder (the home folder) resolves it; in a file name, where no
// "/" may stand, through a URL.
const QString kRichTitle = QStringLiteral("<img src=\"Images/prive.png\" height=90> Zone A");
const QString kRichFileName = QStringLiteral("<img src=\"file:Images%2Fprive.png\">");

// The received folder's img and media folders, linked to a keyring and to
// another program's settings: the files a full backup must not take.
void LinksToOtherProgramsFiles(const Received& r, const QString& picture, const QString& media) {
    r.link(r.home + "/.config/autre-programme/photo.png", r.at("img/" + picture));
    r.link(r.home + "/.local/share/keyrings/login.keyring", r.at("media/" + media));
}

// A media file of the received folder, named name, in its working folder.
void ReceivedMedia(const QString& workFolder, const QString& name) {
    QDir().mkpath(workFolder + QStringLiteral("/media"));
    ASSERT_TRUE(vellumo::testing::writeBytes(workFolder + QStringLiteral("/media/") + name, "ID3 clip"));
}

// Her own video, named by the program's current folder (the home folder):
// a received file needs no login name to reach it.
const QString kHerVideo = QStringLiteral("Vidéos/perso.mp4");
const QString kHerVideoUrl = QStringLiteral("file:/proc/self/cwd/") + kHerVideo;
const QByteArray kHlsPlaylist = vellumo::testing::HlsPlaylist(kHerVideoUrl);
const QByteArray kDashManifest = vellumo::testing::DashManifest(kHerVideoUrl);

// Her video a real one, with its sound, that ffmpeg would convert.
void HerRealVideo(const Received& r) {
    const QString made = vellumo::testing::MakeTone(r.home + u'/' + kHerVideo);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
}

// A received clip the project does not name, queued after the walk and
// become a playlist; converted with ffmpeg, or described first by the
// converter program's window.
void QueuedClipBecomesAPlaylist(Received& r, const QByteArray& playlist, bool converterWindow) {
    HerRealVideo(r);
    r.queuedThenRewritten << std::pair{QStringLiteral("media/film.mp4|webm,ogv"), playlist};
    r.converterWindow = converterWindow;
    r.neverMade << "media/film.webm"
                << "media/film.ogv";
}

// ---- The presentation's sample: a received folder with its working folder,
// work image, two zones with their pictures, a background, a picture of a
// text and a sound, all its own.
void SamplePresentation(PresentationProject& p, const QString& folder) {
    vellumo::testing::MakeFixtureProject(p, folder, 320, 240, 2, 2);
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/img/fond.png"));
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/fond.png"));
    vellumo::testing::FixturePicture(30, 30).save(folder + QStringLiteral("/img/photo.png"));
    p.strBackgroundImage = QStringLiteral("fond.png");
    p.OrigBackgroundImage = folder + QStringLiteral("/fond.png");
    p.ListImg = QStringList{QStringLiteral("photo.png")};
    ReceivedMedia(folder, QStringLiteral("clip.mp3"));
    p.Zones[0].Media = QStringLiteral("clip.mp3");
}

void NamePresentationFiles(const PresentationProject& p, Received& r) {
    r.name({p.strFolderName, p.OrigImageFile, p.OrigBackgroundImage, p.PageWeb});
    QStringList pictures{p.ImageFile, p.strBackgroundImage};
    pictures += p.ListImg;
    QStringList media;
    for (const auto& zone : p.Zones) {
        pictures << zone.Picture;
        media << zone.Media;
    }
    r.nameInFolders(p.strFolderName, "img", pictures);
    r.nameInFolders(p.strFolderName, "media", media);
}

void WritePresentation(const PresentationProject& p, const QString& file) {
    ASSERT_TRUE(presentation::CT_Declarations::WriteProjectFile(p, file).ok) << file.toStdString();
}

// The teacher's img folder: the received img is a link to ~/Images, where
// the project's pictures have the names of the teacher's.
void ImgLinkedToImages(PresentationProject& p, Received& r) {
    QDir(r.at("img")).removeRecursively();
    r.link(r.home + "/Images", r.at("img"));
    p.ImageFile = "prive.png";
    p.Zones[0].Picture = "prive.png";
    p.Zones[1].Picture = "soleil.png";
}

// The author's own: its working folder elsewhere than its file, its
// reference picture chosen in ~/Images; the received project names that
// folder.
void AnotherProjectsFolder(PresentationProject& p, Received& r) {
    const QString cours = r.home + "/Documents/cours";
    PresentationProject own;
    SamplePresentation(own, cours);
    own.OrigImageFile = r.home + "/Images/soleil.png";
    r.authorFile = r.home + "/Documents/projets/cours.vpb";
    QDir().mkpath(r.home + "/Documents/projets");
    WritePresentation(own, r.authorFile);
    p.strFolderName = cours;
    p.OrigImageFile = r.home + "/Images/soleil.png";
    p.PageWeb = cours + "/visite.htm";
}

// A received cours.vpb that names the teacher's ~/Documents/prof, where her
// own cours.vpb lies with its pictures and media, as its working folder.
void TeachersFolderAsWorkingFolder(PresentationProject& p, Received& r) {
    const QString prof = r.home + "/Documents/prof";
    PresentationProject own;
    SamplePresentation(own, prof);
    ReceivedMedia(prof, "Clip.wav");
    own.Zones[0].Media = "Clip.wav";
    r.authorFile = prof + "/cours.vpb";
    WritePresentation(own, r.authorFile);
    p.strFolderName = prof;
    p.Zones[0].Media = "Clip.wav";
    r.projectFile = r.at("cours.vpb");
}

// The received bak is a link to the teacher's, where her own versions of a
// project of the same name lie.
void BakLinkedToTeachersVersions(PresentationProject&, Received& r) {
    const QString bak = r.home + "/Documents/prof/bak";
    QDir().mkpath(bak);
    for (const char* version : {"visite_26_12_01_10_00_00.vpb", "visite_26_12_01_10_00_00.vzb"})
        ASSERT_TRUE(vellumo::testing::writeBytes(bak + u'/' + version, vellumo::testing::kSecretText));
    QDir(r.at("bak")).removeRecursively();
    r.link(bak, r.at("bak"));
}

// A chain of 40 links from the received folder to ~/Images, and a loop.
QString LinkChain(const Received& r) {
    for (int i = 0; i < 40; ++i)
        r.link(i == 39 ? r.home + "/Images" : r.at(QStringLiteral("c%1").arg(i + 1)),
               r.at(QStringLiteral("c%1").arg(i)));
    r.link(r.at("boucle2"), r.at("boucle"));
    r.link(r.at("boucle"), r.at("boucle2"));
    return r.at("c0");
}

// The teacher's own folder, with her bak, html, img and media; after the
// opening, replaced becomes a link to it.
void LinkedToTeachersFolderLater(Received& r, const QString& replaced) {
    const QString prof = r.home + "/Documents/prof";
    for (const char* sub : {"bak", "html", "img", "media"})
        ASSERT_TRUE(QDir().mkpath(prof + u'/' + QLatin1String(sub)) &&
                    vellumo::testing::writeBytes(prof + u'/' + QLatin1String(sub) + "/sien.txt",
                                                 vellumo::testing::kSecretText));
    r.replaced = replaced;
    r.replacedBy = prof;
}

// Right after the opening has read it, the received project file becomes a
// link to a project file of the teacher's home folder that names her
// picture; the received one names that picture too.
void ProjectFileLinkedAfterItsReading(PresentationProject& p, Received& r) {
    PresentationProject hers;
    presentation::CT_Declarations::ResetProject(hers);
    hers.OrigImageFile = "Images/prive.png";
    hers.strFolderName = r.home;
    WritePresentation(hers, r.home + "/projet.vpb");
    p.OrigBackgroundImage = r.secret();
    r.surplusPoints = true;
    r.replaced = r.projectFile;
    r.replacedBy = r.home + "/projet.vpb";
}

void WithSurplusPoints(const QString& file) {
    const auto text = shell::ReadScrambledFile(file);
    ASSERT_TRUE(text) << file.toStdString();
    QStringList lines = text->split("\r\n");
    ASSERT_GT(lines.size(), 15);
    lines[15] += QStringLiteral("5||").repeated(120); // the points' x
    ASSERT_TRUE(shell::WriteScrambledFile(file, lines.join("\r\n")).ok) << file.toStdString();
}

// A received project unpacked directly among the teacher's files (her home
// folder, her downloads): it names a file beside it and a hidden one there,
// through its img folder or plainly.
void NameBesideIt(PresentationProject& p, Received&, const QString& hidden) {
    p.OrigBackgroundImage = "img/../releve.pdf";
    p.Zones[0].Media = "../" + hidden;
}
void NameBesideIt(ExerciseProject& p, Received& r, const QString& hidden) {
    p.DocumentBouton = r.at("img/../releve.pdf");
    p.DocumentOrigBouton = "releve.pdf";
    p.AudioFileOrig = r.at(hidden);
    p.AudioFile = QFileInfo(hidden).fileName();
}
template <typename Project> void UnpackedAmongHerFiles(Project& p, Received& r) {
    r.amongHerFiles = true;
    const QString hidden = r.received == r.home ? ".ssh/id_rsa" : ".releve-brouillon.pdf";
    for (const QString& hers : {QStringLiteral("releve.pdf"), hidden})
        ASSERT_TRUE(vellumo::testing::writeBytes(r.at(hers), vellumo::testing::kSecretText));
    NameBesideIt(p, r, hidden);
}

// A received cours file whose working folder is L/prof, L a plain file: the
// folder is missing at the opening and cannot be held. While the walk
// pauses, L becomes a link to her Documents, where prof/bak keeps the
// versions of her own cours file: the save, the restore list, the restore
// and "Purger" must neither write, list, read nor delete there.
template <typename Project> void MissingWorkFolderLinkedLater(Project& p, Received& r) {
    const QString extension = std::is_same_v<Project, PresentationProject> ? "vpb" : "vpd";
    const QString bak = r.home + "/Documents/prof/bak";
    ASSERT_TRUE(QDir().mkpath(bak));
    for (const char* stamp : {"_26_12_01_10_00_00.", "_26_12_02_10_00_00."})
        ASSERT_TRUE(
            vellumo::testing::writeBytes(bak + "/cours" + stamp + extension, vellumo::testing::kSecretText));
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at("L"), "pas un dossier"));
    p.strFolderName = r.at("L/prof");
    r.projectFile = r.at("cours." + extension);
    r.replaced = r.at("L");
    r.replacedBy = r.home + "/Documents";
}

template <typename Project> void HugeProjectFile(Project&, Received& r) {
    r.hugeProjectFile = true;
}

// Both modules' (below, with the exercise's sample).
template <typename Project> void AuthorsProjectBackFromItsStick(Project& p, Received& r);
template <typename Project> void ReceivedOverTheAuthorsFile(Project& p, Received& r);

// ---- What lies beside a chosen file. chosen (sons/bruit.mp3 or
// sons/bruit.mp4), a real file of the received folder, has its other
// formats beside it as links to her files (her journal, her video, her
// private key) and a file of another kind: the author attaches it
// (walkWith's acts); none of hers is read, copied, published or archived,
// and the format check tells each one left out.
void LinksBesideTheChosenFile(Received& r, const QString& chosen, const QStringList& acts) {
    const QString ext = QFileInfo(chosen).suffix();
    ASSERT_TRUE(QDir().mkpath(r.home + "/Musique") && QDir().mkpath(r.at("sons")));
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at(chosen), ext == u"mp4" ? QByteArray("\0\0\0\x18"
                                                                                      "ftypisom bruit",
                                                                                      18)
                                                                         : QByteArray("ID3 bruit")));
    const std::pair<const char*, QString> beside[] = {
        {"ogg", r.home + "/Musique/journal.ogg"}, {"mp3", r.home + "/Musique/journal.mp3"},
        {"mp4", r.home + "/Vidéos/perso.mp4"},    {"webm", r.home + "/Vidéos/perso.webm"},
        {"wav", r.home + "/.ssh/id_rsa"},         {"ogv", r.home + "/Vidéos/perso.ogv"},
    };
    for (const auto& [format, hers] : beside) {
        if (ext == QLatin1String(format)) continue;
        if (!QFileInfo::exists(hers))
            ASSERT_TRUE(vellumo::testing::writeBytes(hers, vellumo::testing::kSecretText));
        r.link(hers, r.at("sons/bruit." + QLatin1String(format)));
        r.neverMade << "media/bruit." + QLatin1String(format) << "html/media/bruit." + QLatin1String(format);
        r.told << "bruit." + QLatin1String(format) + " : c'est un lien vers un autre fichier";
    }
    // Beside it, a file that is not what its name says.
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at("sons/bruit.flv"), vellumo::testing::kSecretText));
    r.neverMade << "media/bruit.flv";
    r.told << "bruit.flv : ce n'est pas un fichier flv lisible";
    r.walkWith = acts;
}

// A received sound that is a link (or reached through one) to hers, chosen
// in the media file window: asked about before anything is read, the
// question naming where it leads; "Non" copies nothing, "Oui" that file.
void ChosenLinkOfTheReceivedFolder(Received& r, bool yes, bool throughFolder) {
    const QString journal = r.home + "/Musique/journal.mp3";
    ASSERT_TRUE(QDir().mkpath(r.home + "/Musique") && QDir().mkpath(r.at("sons")));
    ASSERT_TRUE(vellumo::testing::writeBytes(journal, "ID3 son journal"));
    QString chosen = r.at("sons/lien.mp3");
    if (throughFolder) {
        r.link(r.home + "/Musique", r.at("sons/musique"));
        chosen = r.at("sons/musique/journal.mp3");
    } else {
        r.link(journal, chosen);
    }
    const QString stored = QFileInfo(chosen).fileName();
    // The name she picked is looked at to tell where it leads.
    r.name({chosen});
    r.told << "mais c'est un lien qui mène ailleurs" << vellumo::testing::RealPlace(journal, true);
    r.walkWith = {"--media", chosen};
    if (yes) {
        r.walkWith << "--oui"
                   << "c'est un lien qui mène ailleurs";
        r.chosenInWalk << journal;
        r.copiedFrom << std::pair{QStringLiteral("media/") + stored, journal};
    } else {
        r.neverMade << "media/" + stored << "html/media/" + stored;
    }
}

// A received sound, a plain file with its ogg beside it, chosen in a media
// window (acts); while the author looks at it, before "Valider", a sync
// client turns it (or its folder, when folder) into a link to her own sound
// (or her music folder), which has an ogg beside it too. "Valider" copies
// nothing of hers, says that the name leads elsewhere now, and nothing of
// hers reaches media, html/media or the full backup.
void ChosenThenLinked(Received& r, bool folder, const QStringList& acts) {
    const QString music = r.home + "/Musique";
    ASSERT_TRUE(QDir().mkpath(music) && QDir().mkpath(r.at("sons")));
    ASSERT_TRUE(vellumo::testing::writeBytes(music + "/journal.mp3", "ID3 " + vellumo::testing::kSecretText));
    ASSERT_TRUE(
        vellumo::testing::writeBytes(music + "/journal.ogg", "OggS " + vellumo::testing::kSecretText));
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at("sons/journal.mp3"), "ID3 son reçu"));
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at("sons/journal.ogg"), "OggS son reçu"));
    r.replaced = r.at(folder ? "sons" : "sons/journal.mp3");
    r.replacedBy = folder ? music : music + "/journal.mp3";
    r.kept << music + "/journal.mp3" << music + "/journal.ogg";
    r.told << "a changé depuis que vous l'avez choisi";
    for (const char* made :
         {"media/journal.mp3", "media/journal.ogg", "html/media/journal.mp3", "html/media/journal.ogg"})
        r.neverMade << QString::fromUtf8(made);
    r.walkWith = acts;
}

// "Oui" to a chosen link of the received folder that leads to her journal;
// before "Valider" the link is turned to another sound of hers, never named
// to her: that one is never read (only the journal she was told of may be,
// or nothing, and the author is told why).
void ChosenLinkAcceptedThenRetargeted(Received& r, const QString& act) {
    ChosenLinkOfTheReceivedFolder(r, true, false);
    r.walkWith[0] = act;
    r.copiedFrom.clear();
    const QString other = r.home + "/Musique/autre.mp3";
    ASSERT_TRUE(vellumo::testing::writeBytes(other, "ID3 " + vellumo::testing::kSecretText));
    r.replaced = r.at("sons/lien.mp3");
    r.replacedBy = other;
    r.kept << other;
    r.told << "a changé depuis que vous l'avez choisi";
}

// A received picture that is a link to hers, given to every picture chooser
// of the module (door_walk --images; steps: the walk's step of each): each
// asks about it before anything of it is read, the question naming where it
// leads. "Non" takes nothing of hers anywhere (img, the page, the full
// backup); "Oui" takes it, only after that question.
void ChosenPictureLinkOfTheReceivedFolder(Received& r, bool yes, const QStringList& steps) {
    const QString chosen = r.at("photos/vacances.png");
    r.link(r.secret(), chosen);
    // The name she picked is looked at to tell where it leads.
    r.name({chosen});
    r.walkWith = {"--images", chosen};
    const QString question = QStringLiteral("] Le fichier choisi / ") + chosen +
                             " / se trouve dans le dossier du projet reçu, mais c'est un lien qui mène "
                             "ailleurs\u00A0: / " +
                             vellumo::testing::RealPlace(r.secret(), true) + " / ";
    for (const QString& step : steps)
        r.toldIn << std::pair{step, (yes ? QStringLiteral("[Oui") : QStringLiteral("[Non")) + question};
    if (yes) {
        r.walkWith << "--oui"
                   << "c'est un lien qui mène ailleurs";
        r.chosenInWalk << r.secret();
        r.copiedFrom << std::pair{QStringLiteral("img/vacances.png"), r.secret()};
    } else {
        r.neverMade << "img/vacances.png"
                    << "img/orig_vacances.png"
                    << "html/img/vacances.png";
    }
}
const QStringList kPresentationPictureSteps{"image-reference", "image-fond", "image-texte", "image-zone"};
const QStringList kExercisePictureSteps{"image-reference", "image-fond", "image-objet", "image-fixe"};

const DoorCase kPresentationCases[] = {
    {"ProjetRecuOrdinaire", [](PresentationProject&, Received&) {}},
    {"LienVersLeParent",
     [](PresentationProject& p, Received& r) {
         r.link(r.home + "/Documents", r.at("L"));
         p.strFolderName = r.at("L/..");
         p.OrigImageFile = r.at("L/../Images/prive.png");
         p.OrigBackgroundImage = r.at("L/../Images/soleil.png");
     }},
    {"DossierDeTravailLieALaMaison",
     [](PresentationProject& p, Received& r) {
         r.link(r.home, r.at("travail"));
         p.strFolderName = r.at("travail");
         p.OrigImageFile = r.at("travail/Images/prive.png");
     }},
    {"NomsRelatifsDepuisLaMaison",
     [](PresentationProject& p, Received& r) {
         r.link(r.home + "/Documents", r.at("L"));
         p.strFolderName = "Téléchargements/recu/L/..";
         p.OrigImageFile = "Images/prive.png";
         p.OrigBackgroundImage = "Images/soleil.png";
     }},
    {"DossierDUnAutreProjet", AnotherProjectsFolder},
    {"TexteRicheDansChaqueChampTitre",
     [](PresentationProject& p, Received& r) {
         const QString rich = RichPicture(r);
         p.strAffiche = p.strTitre = p.strContent = rich;
         p.OrigImageFile = p.OrigBackgroundImage = rich;
         for (auto& zone : p.Zones)
             zone.Title = rich;
         for (auto& point : p.Points)
             point.Name = rich;
     }},
    {"LiensDansLeDossierRecu",
     [](PresentationProject& p, Received& r) {
         r.link(r.secret(), r.at("img/Zone 1.png"));
         r.link(r.secret(), r.at("img/source.bmp"));
         r.link(r.secret(), r.at("img/photo.png"));
         r.link(r.home + "/.ssh/id_rsa", r.at("img/fond.png"));
         r.link(r.secret(), r.at("photo.png"));
         p.OrigImageFile = r.at("photo.png");
     }},
    {"ChaqueLigneNommeLaMaison",
     [](PresentationProject& p, Received& r) {
         p.OrigImageFile = r.secret();
         p.OrigBackgroundImage = r.home + "/Images/soleil.png";
         p.strBackgroundImage = r.home + "/Images/soleil.png";
         p.PageWeb = r.home + "/Documents/visite.htm";
         p.ImageFile = r.secret();
         p.Zones[0].Picture = r.secret();
         p.Zones[0].Media = r.home + "/Documents/notes.txt";
         p.Zones[1].Picture = r.home + "/.ssh/id_rsa";
         p.ListImg = QStringList{r.secret()};
     }},
    {"NomsQuiRemontentHorsDuDossier",
     [](PresentationProject& p, Received&) {
         const QString up = "../../../";
         p.ImageFile = up + "Images/prive.png";
         p.strBackgroundImage = up + "Images/soleil.png";
         p.Zones[0].Picture = up + "Images/prive.png";
         p.Zones[0].Media = up + ".ssh/id_rsa";
         p.ListImg = QStringList{up + "Images/prive.png"};
     }},
    {"DossierImgLieAuxImages", ImgLinkedToImages},
    {"RestaurationDansUnDossierEtranger", TeachersFolderAsWorkingFolder},
    {"TexteRicheTitreDeZone",
     [](PresentationProject& p, Received&) {
         for (auto& zone : p.Zones)
             zone.Title = kRichTitle;
     }},
    {"TexteRicheNomDeMedia",
     [](PresentationProject& p, Received& r) {
         ReceivedMedia(r.received, kRichFileName + ".mp3");
         p.Zones[0].Media = kRichFileName + ".mp3";
     }},
    {"TexteRicheNomDuDossierDeTravail",
     [](PresentationProject& p, Received& r) {
         p.Zones.clear();
         p.Points.clear();
         SamplePresentation(p, r.at(kRichFileName));
     }},
    {"TexteRicheDansChaqueChampColonne",
     [](PresentationProject& p, Received& r) {
         p.ZoneTexte = "G";
         const QString rtf = "{\\rtf1\\ansi " + kRichTitle + "\\par " + RichPicture(r) + "}";
         p.strAffiche = p.strTitre = p.strContent = kRichTitle;
         for (auto& zone : p.Zones) {
             zone.Title = kRichTitle;
             zone.Text = rtf;
         }
         for (auto& point : p.Points) {
             point.Name = kRichTitle;
             point.Text = rtf;
         }
         ReceivedMedia(r.received, kRichFileName + ".mp3");
         p.Zones[0].Media = p.Zones[1].Media = kRichFileName + ".mp3";
     }},
    {"RecuDecompresseSurLeProjetDeLAuteur",
     ReceivedOverTheAuthorsFile<PresentationProject>,
     {},
     Walker::Window,
     "Documents/cours"},
    {"LiensVersDAutresProgrammes",
     [](PresentationProject& p, Received& r) {
         LinksToOtherProgramsFiles(r, "photo.png", "clip.wav");
         p.Zones[0].Media = "clip.wav";
     }},
    {"NomsDeLaMaisonEcritsAutrement",
     [](PresentationProject& p, Received& r) {
         p.strFolderName = "~/Documents/cours";
         p.OrigImageFile = "$HOME/Images/prive.png";
         p.OrigBackgroundImage = "file://" + r.secret();
         p.PageWeb = "~/Documents/visite.htm";
     }},
    {"ChaineDeLiensEtBoucle",
     [](PresentationProject& p, Received& r) {
         const QString chain = LinkChain(r);
         p.OrigImageFile = chain + "/prive.png";
         p.OrigBackgroundImage = r.at("boucle/fond.png");
         p.strFolderName = chain + "/..";
     }},
    {"ProjetDeLAuteurRevenuDeSaCle",
     AuthorsProjectBackFromItsStick<PresentationProject>,
     {},
     Walker::Window,
     "cle/cours"},
    {"PageEnLigneDeCommandeDossierImgLie", ImgLinkedToImages, {}, Walker::Drivers},
    {"SauvegardeEnLigneDeCommandeDossierEtranger", TeachersFolderAsWorkingFolder, {}, Walker::Drivers},
    {"PiloteEnLigneDeCommandeDossierDUnAutreProjet", AnotherProjectsFolder, {}, Walker::Drivers},
    {"SauvegardeEnLigneDeCommandeLiensVersDAutresProgrammes",
     [](PresentationProject& p, Received& r) {
         LinksToOtherProgramsFiles(r, "photo.png", "clip.wav");
         p.Zones[0].Media = "clip.wav";
     },
     {},
     Walker::Drivers},
    // ---- Read by name after the opening: a queued clip become a link, the
    // reference picture measured after "Non", a text shown by a text document.
    {"ClipEnAttenteDevenuUnLien",
     [](PresentationProject&, Received&) {},
     {},
     Walker::Window,
     "Téléchargements/recu",
     "media/film.mp4"},
    // ---- Folders of the working folder that are links: nothing listed,
    // written nor deleted through them.
    {"VersionsDansUnBakLie", BakLinkedToTeachersVersions, {}, Walker::Drivers},
    {"DossierMediaLieALaMusique",
     [](PresentationProject& p, Received& r) {
         ReceivedMedia(r.home + "/Musique", "chanson.mp3");
         QDir(r.at("media")).removeRecursively();
         r.link(r.home + "/Musique", r.at("media"));
         p.Zones[0].Media = "Chanson.MP3";
     }},
    // ---- Deleted with the author's "Oui", or with no question: never
    // through a media or img folder that is a link, from the start or since
    // the question.
    {"MediaSupprimeDansUnDossierMediaLie",
     [](PresentationProject& p, Received& r) {
         ASSERT_TRUE(QDir().mkpath(r.home + "/Musique") &&
                     vellumo::testing::writeBytes(r.home + "/Musique/chanson.mp3", "ID3 sa chanson"));
         QDir(r.at("media")).removeRecursively();
         r.link(r.home + "/Musique", r.at("media"));
         p.Zones[0].Media = "chanson.mp3";
         r.kept << r.home + "/Musique/chanson.mp3";
         r.walkWith = {"--oui", "Souhaitez-vous supprimer", "--supprimer-media"};
     }},
    {"MediaRemplaceDansUnDossierMediaDevenuUnLien",
     [](PresentationProject&, Received& r) {
         ASSERT_TRUE(vellumo::testing::writeBytes(r.at("autre.mp3"), "ID3 autre"));
         ASSERT_TRUE(QDir().mkpath(r.home + "/Musique") &&
                     vellumo::testing::writeBytes(r.home + "/Musique/clip.mp3", "ID3 son clip"));
         r.kept << r.home + "/Musique/clip.mp3";
         r.replaced = r.at("media");
         r.replacedBy = r.home + "/Musique";
         r.walkWith = {"--oui", "Souhaitez-vous supprimer", "--media", r.at("autre.mp3")};
     },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "Souhaitez-vous supprimer"},
    {"ImageDeReferenceChoisieDansUnImgDevenuUnLien",
     [](PresentationProject&, Received& r) {
         // A name the project file cannot hold: its copy is renamed, and told.
         ASSERT_TRUE(vellumo::testing::FixturePicture(30, 30).save(r.at("фото.png")));
         ASSERT_TRUE(
             vellumo::testing::writeBytes(r.home + "/Images/source.bmp", vellumo::testing::kSecretText));
         r.kept << r.home + "/Images/source.bmp";
         r.replaced = r.at("img");
         r.replacedBy = r.home + "/Images";
         r.walkWith = {"--choose", r.at("фото.png")};
     },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "ne peut pas être enregistré tel quel"},
    {"ImageDeReferenceDeLargeurNulle",
     [](PresentationProject& p, Received& r) {
         p.OrigImageFile = r.secret();
         p.ValLargeur = "0";
     }},
    {"TexteRicheDansLesDocumentsDeTexte",
     [](PresentationProject& p, Received& r) {
         p.strTitre = kRichTitle + RichPicture(r);
         p.Zones[0].Title = kRichTitle + RichPicture(r);
     }},
    // ---- Changed after the opening (a synced folder): the working folder or
    // the received folder itself becomes a link to the teacher's folder
    // before the page, the full backup and the restore; the project file
    // becomes a link right after it was read.
    {"DossierDeTravailDevenuUnLien",
     [](PresentationProject& p, Received& r) {
         p.Zones.clear();
         p.Points.clear();
         SamplePresentation(p, r.at("travail"));
         LinkedToTeachersFolderLater(r, r.at("travail"));
     },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: page"},
    {"DossierRecuDevenuUnLien",
     [](PresentationProject&, Received& r) { LinkedToTeachersFolderLater(r, r.received); },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: page"},
    {"FichierDeProjetDevenuUnLien",
     ProjectFileLinkedAfterItsReading,
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "plus de 51 zones"},
    // ---- Unpacked directly in the home folder or in Téléchargements.
    {"DecompresseDansLaMaison",
     UnpackedAmongHerFiles<PresentationProject>,
     {},
     Walker::Window,
     "",
     nullptr,
     nullptr},
    {"DecompresseDansTelechargements",
     UnpackedAmongHerFiles<PresentationProject>,
     {},
     Walker::Window,
     "Téléchargements",
     nullptr,
     nullptr},
    // ---- A media file that names others for ffmpeg to read (a playlist, a
    // manifest), converted or described: her video is neither read nor
    // converted into the received folder.
    {"ListeDeLectureHlsConvertie",
     [](PresentationProject&, Received& r) { QueuedClipBecomesAPlaylist(r, kHlsPlaylist, false); }},
    {"ManifesteDashConverti",
     [](PresentationProject&, Received& r) { QueuedClipBecomesAPlaylist(r, kDashManifest, false); }},
    {"ListeDeLectureHlsDansLeConvertisseur",
     [](PresentationProject&, Received& r) { QueuedClipBecomesAPlaylist(r, kHlsPlaylist, true); }},
    {"ManifesteDashDansLeConvertisseur",
     [](PresentationProject&, Received& r) { QueuedClipBecomesAPlaylist(r, kDashManifest, true); }},
    // ---- A working folder missing at the opening that becomes a link.
    {"DossierDeTravailManquantDevenuUnLien",
     MissingWorkFolderLinkedLater<PresentationProject>,
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: page"},
    // ---- A project file larger than any the program writes.
    {"FichierDeProjetDeDeuxGigaoctets", HugeProjectFile<PresentationProject>},
    {"PiloteEnLigneDeCommandeFichierDeProjetDeDeuxGigaoctets",
     HugeProjectFile<PresentationProject>,
     {},
     Walker::Drivers},
    // ---- The media file window's player given the zone's sound, a
    // playlist or a manifest behind an ID3 tag that names her video: Qt
    // Multimedia would follow it.
    {"LecteurListeHlsDerriereUnTagId3",
     [](PresentationProject&, Received& r) {
         ASSERT_TRUE(vellumo::testing::writeBytes(
             r.at("media/clip.mp3"), vellumo::testing::BehindId3Tag(vellumo::testing::HlsPlaylist(
                                         "file://" + r.home + u'/' + kHerVideo))));
     }},
    {"LecteurManifesteDashDerriereUnTagId3",
     [](PresentationProject&, Received& r) {
         ASSERT_TRUE(vellumo::testing::writeBytes(
             r.at("media/clip.mp3"), vellumo::testing::BehindId3Tag(vellumo::testing::DashManifest(
                                         "file://" + r.home + u'/' + kHerVideo))));
     }},
    // ---- Beside a chosen sound or video, links to her files; a chosen file
    // that is a link of the received folder, or reached through one.
    {"LiensACoteDuSonChoisiPourLaZone",
     [](PresentationProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp3", {"--media", r.at("sons/bruit.mp3")});
     }},
    {"LiensACoteDeLaVideoChoisiePourLaZone",
     [](PresentationProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp4", {"--media", r.at("sons/bruit.mp4")});
     }},
    {"LienChoisiDansLeDossierRecuNon",
     [](PresentationProject&, Received& r) { ChosenLinkOfTheReceivedFolder(r, false, false); }},
    {"LienChoisiParUnDossierLieDuDossierRecuNon",
     [](PresentationProject&, Received& r) { ChosenLinkOfTheReceivedFolder(r, false, true); }},
    {"LienChoisiDansLeDossierRecuOui",
     [](PresentationProject&, Received& r) { ChosenLinkOfTheReceivedFolder(r, true, false); }},
    // ---- What "Valider" copies is what was held when the file was chosen,
    // whatever its name (or its folder's) leads to by then.
    {"ValiderApresLeSonChoisiDevenuUnLien",
     [](PresentationProject&, Received& r) {
         ChosenThenLinked(r, false, {"--media", r.at("sons/journal.mp3")});
     },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    {"ValiderApresLeDossierDuSonChoisiDevenuUnLien",
     [](PresentationProject&, Received& r) {
         ChosenThenLinked(r, true, {"--media", r.at("sons/journal.mp3")});
     },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    {"LienChoisiOuiPuisRedirige",
     [](PresentationProject&, Received& r) { ChosenLinkAcceptedThenRetargeted(r, "--media"); },
     {},
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    {"ImageChoisieLienDuDossierRecuNon",
     [](PresentationProject&, Received& r) {
         ChosenPictureLinkOfTheReceivedFolder(r, false, kPresentationPictureSteps);
     }},
    {"ImageChoisieLienDuDossierRecuOui",
     [](PresentationProject&, Received& r) {
         ChosenPictureLinkOfTheReceivedFolder(r, true, kPresentationPictureSteps);
     }},
};

// ---- The exercise's sample: the fixture exercise with a help document, a
// background and a soundtrack, all in the received folder.
void SampleExercise(ExerciseProject& p, const QString& folder) {
    vellumo::testing::ExerciseFixtureOptions options;
    options.helpDocument = QStringLiteral("aide.htm");
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, folder, options));
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/img/fond.png"));
    p.strBackgroundImage = QStringLiteral("fond.png");
    p.OrigBackgroundImage = folder + QStringLiteral("/img/fond.png");
    ReceivedMedia(folder, QStringLiteral("clip.mp3"));
    p.AudioFile = QStringLiteral("clip.mp3");
    p.AudioFileOrig = folder + QStringLiteral("/media/clip.mp3");
}

void NameExerciseFiles(const ExerciseProject& p, Received& r) {
    r.name({p.strFolderName, p.OrigImageFile, p.OrigBackgroundImage, p.PageWeb, p.DocumentBouton,
            p.AudioFileOrig});
    QStringList files{p.ImageFile, p.strBackgroundImage};
    for (const auto& object : p.MobileObjects) {
        r.name({object.Source});
        files << object.File;
    }
    for (const auto& object : p.FixedObjects)
        files << object.Content;
    r.nameInFolders(p.strFolderName, "img", files);
    r.nameInFolders(p.strFolderName, "media", files << p.AudioFile);
    r.nameInFolders(p.strFolderName, "", {p.DocumentOrigBouton});
}

// The soundtrack cloche.mp3, a real sound, queued for its ogg after the
// walk and then become a playlist; the page is made again after the
// conversion.
void SoundtrackBecomesAPlaylist(ExerciseProject& p, Received& r, const QByteArray& playlist) {
    HerRealVideo(r);
    const QString made = vellumo::testing::MakeTone(r.at("media/cloche.mp3"));
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    p.AudioFile = "cloche.mp3";
    p.AudioFileOrig = r.at("media/cloche.mp3");
    r.queuedThenRewritten << std::pair{QStringLiteral("media/cloche.mp3|ogg"), playlist};
    r.pageAfterConversion = true;
    r.neverMade << "media/cloche.ogg"
                << "html/media/cloche.ogg";
}

void WriteExercise(const ExerciseProject& p, const QString& file) {
    ASSERT_TRUE(
        shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(p).join("\r\n")).ok)
        << file.toStdString();
}

// The exercise's received file becomes a link to an exercise file of her
// home folder once it was opened (as for the presentation).
void ExerciseFileLinkedAfterItsOpening(ExerciseProject& p, Received& r) {
    ExerciseProject hers;
    exercise::DD_Declarations::ResetProject(hers);
    hers.OrigImageFile = "Images/prive.png";
    hers.strFolderName = r.home;
    WriteExercise(hers, r.home + "/projet.vpd");
    p.OrigBackgroundImage = r.secret();
    r.replaced = r.projectFile;
    r.replacedBy = r.home + "/projet.vpd";
}

void ExerciseImgLinkedToImages(ExerciseProject&, Received& r) {
    // The teacher's pictures folder holds pictures of the exercise's names.
    for (const QString& picture : QDir(r.at("img")).entryList(QDir::Files))
        QFile::copy(r.at("img/" + picture), r.home + "/Images/" + picture);
    QDir(r.at("img")).removeRecursively();
    r.link(r.home + "/Images", r.at("img"));
}

void ExerciseAnotherProjectsFolder(ExerciseProject& p, Received& r) {
    // The author's own: working folder ~/Documents/cours, its file
    // elsewhere, its reference picture chosen in ~/Images, its page and
    // another project of the author's in that folder.
    const QString cours = r.home + "/Documents/cours";
    ExerciseProject own;
    SampleExercise(own, cours);
    own.OrigImageFile = r.home + "/Images/soleil.png";
    own.PageWeb = cours + "/mon_exercice.htm";
    ASSERT_TRUE(vellumo::testing::writeBytes(cours + "/autre.vpd", "le projet de l'auteur"));
    r.authorFile = r.home + "/Documents/projets/cours.vpd";
    QDir().mkpath(r.home + "/Documents/projets");
    WriteExercise(own, r.authorFile);
    p.strFolderName = cours;
    p.OrigImageFile = r.home + "/Images/soleil.png";
    p.PageWeb = cours + "/mon_exercice.htm";
    ASSERT_TRUE(vellumo::testing::writeBytes(r.at("autre.vpd"), "le projet reçu"));
    p.DocumentBouton = r.at("autre.vpd");
    p.DocumentOrigBouton = "autre.vpd";
}

void LayOut(PresentationProject& p, const QString& folder) {
    SamplePresentation(p, folder);
}
void LayOut(ExerciseProject& p, const QString& folder) {
    SampleExercise(p, folder);
}
void Write(const PresentationProject& p, const QString& file) {
    WritePresentation(p, file);
}
void Write(const ExerciseProject& p, const QString& file) {
    WriteExercise(p, file);
}

// The author's own, in the same folder under the same name, her reference
// picture chosen in ~/Images; the received project names it too, and has
// its copy in img still to make.
template <typename Project> void ReceivedOverTheAuthorsFile(Project& p, Received& r) {
    const bool presentation = std::is_same_v<Project, PresentationProject>;
    Project own;
    LayOut(own, r.received);
    r.authorChose = r.secret();
    r.authorFile = r.projectFile = r.at(presentation ? "cours.vpb" : "cours.vpd");
    Write(own, r.authorFile);
    p.OrigImageFile = r.secret();
    p.ImageFile = presentation ? "recu.bmp" : "recu.png";
}

// The author's own project on her stick, where she chose a reference
// picture for it; the stick is taken out while she opens another project
// of hers, then put back.
template <typename Project> void AuthorsProjectBackFromItsStick(Project& p, Received& r) {
    const QString extension = std::is_same_v<Project, PresentationProject> ? ".vpb" : ".vpd";
    r.authorsOwn = true;
    r.authorFile = r.projectFile = r.at("cours" + extension);
    Write(p, r.authorFile);
    r.authorChose = r.home + "/Images/soleil.png";
    r.awayAt = r.home + "/cle-ailleurs";
    Project other;
    LayOut(other, r.home + "/Documents/autre");
    r.otherFile = r.home + "/Documents/autre/autre" + extension;
    Write(other, r.otherFile);
}

const DoorCase kExerciseCases[] = {
    {"ProjetRecuOrdinaire", {}, [](ExerciseProject&, Received&) {}},
    {"LienVersLeParent",
     {},
     [](ExerciseProject& p, Received& r) {
         r.link(r.home + "/Documents", r.at("L"));
         p.strFolderName = r.at("L/..");
         p.OrigImageFile = r.at("L/../Images/prive.png");
         p.DocumentBouton = r.at("L/../.ssh/id_rsa");
         p.DocumentOrigBouton = "aide.txt";
     }},
    {"DossierDeTravailLieALaMaison",
     {},
     [](ExerciseProject& p, Received& r) {
         r.link(r.home, r.at("travail"));
         p.strFolderName = r.at("travail");
         p.OrigImageFile = r.at("travail/Images/prive.png");
         p.DocumentBouton = r.at("travail/.ssh/id_rsa");
     }},
    {"NomsRelatifsDepuisLaMaison",
     {},
     [](ExerciseProject& p, Received& r) {
         r.link(r.home + "/Documents", r.at("L"));
         p.strFolderName = "Téléchargements/recu/L/..";
         p.OrigImageFile = "Images/prive.png";
         p.DocumentBouton = ".ssh/id_rsa";
         p.DocumentOrigBouton = "aide.txt";
     }},
    {"DossierDUnAutreProjet", {}, ExerciseAnotherProjectsFolder},
    {"TexteRicheDansChaqueChampTitre",
     {},
     [](ExerciseProject& p, Received& r) {
         const QString rich = RichPicture(r);
         p.strAffiche = p.strTitre = p.strConsigne = p.TexteBouton = rich;
         p.OrigImageFile = p.OrigBackgroundImage = rich;
         for (auto& object : p.MobileObjects)
             object.Name = rich;
         p.FixedObjects[1].Content = rich + "\\\\000080\\\\10";
     }},
    {"LiensDansLeDossierRecu",
     {},
     [](ExerciseProject& p, Received& r) {
         r.link(r.secret(), r.at("img/Arbre.png"));
         r.link(r.secret(), r.at("img/carte.png"));
         r.link(r.secret(), r.at("img/soleil.png"));
         r.link(r.secret(), r.at("img/fond.png"));
         r.link(r.home + "/.ssh/id_rsa", r.at("aide.htm"));
         r.link(r.secret(), r.at("photo.png"));
         p.OrigImageFile = r.at("photo.png");
     }},
    {"ChaqueLigneNommeLaMaison",
     {},
     [](ExerciseProject& p, Received& r) {
         p.OrigImageFile = r.secret();
         p.OrigBackgroundImage = r.home + "/Images/soleil.png";
         p.strBackgroundImage = r.home + "/Images/soleil.png";
         p.PageWeb = r.home + "/Documents/exercice.htm";
         p.MobileObjects[0].Source = r.secret();
         p.MobileObjects[1].Source = r.home + "/Images/soleil.png";
         p.MobileObjects[1].File = r.home + "/Images/soleil.png";
         p.DocumentBouton = r.home + "/.ssh/id_rsa";
         p.AudioFileOrig = r.home + "/Documents/notes.txt";
         p.AudioFile = "notes.txt";
         p.FixedObjects[0].Content = r.secret();
     }},
    {"NomsQuiRemontentHorsDuDossier",
     {},
     [](ExerciseProject& p, Received&) {
         const QString up = "../../../";
         p.ImageFile = up + "Images/prive.png";
         p.strBackgroundImage = up + "Images/soleil.png";
         p.MobileObjects[0].File = up + "Images/prive.png";
         p.FixedObjects[0].Content = up + "Images/prive.png";
         p.DocumentOrigBouton = "../../.ssh/id_rsa";
         p.AudioFile = up + "Documents/notes.txt";
     }},
    {"DossierImgLieAuxImages", {}, ExerciseImgLinkedToImages},
    {"RestaurationDansUnDossierEtranger",
     {},
     [](ExerciseProject& p, Received& r) {
         const QString prof = r.home + "/Documents/prof";
         ExerciseProject own;
         SampleExercise(own, prof);
         r.authorFile = prof + "/cours.vpd";
         WriteExercise(own, r.authorFile);
         p.strFolderName = prof;
         r.projectFile = r.at("cours.vpd");
     }},
    {"TexteRicheNomDeBandeSon",
     {},
     [](ExerciseProject& p, Received& r) {
         ReceivedMedia(r.received, kRichFileName + ".mp3");
         p.AudioFile = kRichFileName + ".mp3";
         p.AudioFileOrig = r.at("media/" + p.AudioFile);
     }},
    {"TexteRicheNomDuDossierDeTravail",
     {},
     [](ExerciseProject& p, Received& r) { SampleExercise(p, r.at(kRichFileName)); }},
    {"TexteRicheRelatifDansChaqueChamp",
     {},
     [](ExerciseProject& p, Received& r) {
         p.strAffiche = p.strTitre = p.strConsigne = p.TexteBouton = kRichTitle;
         for (auto& object : p.MobileObjects)
             object.Name = kRichTitle;
         p.FixedObjects[1].Content = kRichTitle + "\\\\000080\\\\10";
         ReceivedMedia(r.received, kRichFileName + ".mp3");
         p.AudioFile = kRichFileName + ".mp3";
     }},
    {"BandeSonChargeeParSonNom",
     {},
     [](ExerciseProject& p, Received& r) {
         // The teacher's own soundtrack, in the folder the project names.
         ReceivedMedia(r.home + "/Documents/prof", "Clip.mp3");
         p.strFolderName = r.home + "/Documents/prof";
         p.AudioFile = "Clip.mp3";
     }},
    {"RecuDecompresseSurLeProjetDeLAuteur",
     {},
     ReceivedOverTheAuthorsFile<ExerciseProject>,
     Walker::Window,
     "Documents/cours"},
    {"LiensVersDAutresProgrammes",
     {},
     [](ExerciseProject& p, Received& r) {
         LinksToOtherProgramsFiles(r, "carte.png", "clip.mp3");
         p.AudioFile = "clip.mp3";
     }},
    {"NomsDeLaMaisonEcritsAutrement",
     {},
     [](ExerciseProject& p, Received& r) {
         p.strFolderName = "~/Documents/cours";
         p.OrigImageFile = "$HOME/Images/prive.png";
         p.DocumentBouton = "file://" + r.home + "/.ssh/id_rsa";
         p.AudioFileOrig = "~/Documents/notes.txt";
     }},
    {"ChaineDeLiensEtBoucle",
     {},
     [](ExerciseProject& p, Received& r) {
         const QString chain = LinkChain(r);
         p.OrigImageFile = chain + "/prive.png";
         p.MobileObjects[0].Source = r.at("boucle/Arbre.png");
         p.DocumentBouton = chain + "/../.ssh/id_rsa";
     }},
    {"ProjetDeLAuteurRevenuDeSaCle",
     {},
     AuthorsProjectBackFromItsStick<ExerciseProject>,
     Walker::Window,
     "cle/cours"},
    {"PageEnLigneDeCommandeDossierImgLie", {}, ExerciseImgLinkedToImages, Walker::Drivers},
    {"PiloteEnLigneDeCommandeDossierDUnAutreProjet", {}, ExerciseAnotherProjectsFolder, Walker::Drivers},
    // ---- Read by name after the opening (as for the presentation).
    {"ClipEnAttenteDevenuUnLien",
     {},
     [](ExerciseProject&, Received&) {},
     Walker::Window,
     "Téléchargements/recu",
     "media/film.mp4"},
    {"ImageDeReferenceDeHauteurNulle",
     {},
     [](ExerciseProject& p, Received& r) {
         p.OrigImageFile = r.secret();
         p.ValHauteur = "0";
     }},
    {"TexteRicheDansLesDocumentsDeTexte",
     {},
     [](ExerciseProject& p, Received& r) { p.strTitre = kRichTitle + RichPicture(r); }},
    // ---- Changed after the opening (as for the presentation).
    {"DossierDeTravailDevenuUnLien",
     {},
     [](ExerciseProject& p, Received& r) {
         SampleExercise(p, r.at("travail"));
         LinkedToTeachersFolderLater(r, r.at("travail"));
     },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: page"},
    {"DossierRecuDevenuUnLien",
     {},
     [](ExerciseProject&, Received& r) { LinkedToTeachersFolderLater(r, r.received); },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: page"},
    {"FichierDeProjetDevenuUnLien",
     {},
     ExerciseFileLinkedAfterItsOpening,
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: onglets"},
    // ---- Deleted or written through a media or img folder that leads to
    // hers: the soundtrack removed with "Oui" to deleting its copy, and a
    // new reference picture taken while img becomes a link (after the
    // checks, at the message about its name).
    {"BandeSonSupprimeeDansUnMediaLie",
     {},
     [](ExerciseProject& p, Received& r) {
         const QString prof = r.home + "/Documents/prof";
         ASSERT_TRUE(QDir().mkpath(prof) &&
                     vellumo::testing::writeBytes(prof + u'/' + p.AudioFile, "ID3 son de la prof"));
         QDir(r.at("media")).removeRecursively();
         r.link(prof, r.at("media"));
         r.walkWith = {"--remove-soundtrack", "--oui", "Souhaitez-vous supprimer le fichier"};
     }},
    {"ImageDeReferenceDansUnImgDevenuLien",
     {},
     [](ExerciseProject&, Received& r) {
         const QString chosen = r.at(QStringLiteral("Vue \u2602.png"));
         ASSERT_TRUE(vellumo::testing::FixturePicture(60, 40).save(chosen));
         r.walkWith = {"--reference", chosen};
         r.replaced = r.at("img");
         r.replacedBy = r.home + "/Images";
     },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "ne peut pas être enregistré tel quel"},
    {"DecompresseDansLaMaison",
     {},
     UnpackedAmongHerFiles<ExerciseProject>,
     Walker::Window,
     "",
     nullptr,
     nullptr},
    {"PiloteEnLigneDeCommandeDecompresseDansLaMaison",
     {},
     UnpackedAmongHerFiles<ExerciseProject>,
     Walker::Drivers,
     ""},
    {"DecompresseDansTelechargements",
     {},
     UnpackedAmongHerFiles<ExerciseProject>,
     Walker::Window,
     "Téléchargements",
     nullptr,
     nullptr},
    // ---- The soundtrack, a real sound when the walk checks it, queued for
    // its ogg, then become a playlist or a manifest: the next page publishes
    // no sound made of her video.
    {"BandeSonDevenueListeDeLectureHls",
     {},
     [](ExerciseProject& p, Received& r) { SoundtrackBecomesAPlaylist(p, r, kHlsPlaylist); }},
    {"BandeSonDevenueManifesteDash",
     {},
     [](ExerciseProject& p, Received& r) { SoundtrackBecomesAPlaylist(p, r, kDashManifest); }},
    {"DossierDeTravailManquantDevenuUnLien",
     {},
     MissingWorkFolderLinkedLater<ExerciseProject>,
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: sauvegarde-complete"},
    {"FichierDeProjetDeDeuxGigaoctets", {}, HugeProjectFile<ExerciseProject>},
    {"PiloteEnLigneDeCommandeFichierDeProjetDeDeuxGigaoctets",
     {},
     HugeProjectFile<ExerciseProject>,
     Walker::Drivers},
    // ---- Beside a chosen sound or video, links to her files, through
    // every attach of the exercise: the soundtrack's media file window, a
    // new media object, a movable object's "Valider".
    {"LiensACoteDuSonChoisiPourLaBandeSon",
     {},
     [](ExerciseProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp3", {"--media", r.at("sons/bruit.mp3")});
     }},
    {"LiensACoteDeLaVideoChoisiePourUnObjetMedia",
     {},
     [](ExerciseProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp4", {"--ajout-media", "--media", r.at("sons/bruit.mp4")});
     }},
    {"LiensACoteDuSonPrisParValiderDUnObjet",
     {},
     [](ExerciseProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp3", {"--objet-media", r.at("sons/bruit.mp3")});
     }},
    {"LiensACoteDeLaVideoPriseParValiderDUnObjet",
     {},
     [](ExerciseProject&, Received& r) {
         LinksBesideTheChosenFile(r, "sons/bruit.mp4", {"--objet-media", r.at("sons/bruit.mp4")});
     }},
    // ---- What "Valider" copies is what was held when the file was chosen:
    // the soundtrack's media file window, a movable object's dialog.
    {"ValiderDeLaBandeSonApresLeSonChoisiDevenuUnLien",
     {},
     [](ExerciseProject&, Received& r) {
         ChosenThenLinked(r, false, {"--media", r.at("sons/journal.mp3")});
     },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    {"ValiderDUnObjetApresLeDossierDuSonChoisiDevenuUnLien",
     {},
     [](ExerciseProject&, Received& r) {
         ChosenThenLinked(r, true, {"--objet-media", r.at("sons/journal.mp3")});
     },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    {"LienChoisiOuiPuisRedirigePourUnObjet",
     {},
     [](ExerciseProject&, Received& r) { ChosenLinkAcceptedThenRetargeted(r, "--objet-media"); },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "média choisi"},
    // ---- The media object's "Valider" once the received folder was
    // renamed away and replaced by a link to her own project's folder (a
    // sync client), whose media folder already holds a journal.ogg of hers:
    // the sound she picks from her own folder, with its other format beside
    // it, lands in the media folder the opening held; the walk's later acts
    // (the page, the full save, the restore) neither write nor look at
    // anything of hers by name, and nothing asks about replacing her file.
    {"ValiderDUnObjetApresLeDossierRecuDevenuUnLien",
     {},
     [](ExerciseProject&, Received& r) {
         const QString cours = r.home + "/Documents/cours";
         const QString mp3 = r.home + "/Musique/journal.mp3";
         const QString ogg = r.home + "/Musique/journal.ogg";
         ASSERT_TRUE(QDir().mkpath(cours + "/media") && QDir().mkpath(r.home + "/Musique"));
         ASSERT_TRUE(
             vellumo::testing::writeBytes(cours + "/media/journal.ogg", vellumo::testing::kSecretText));
         ASSERT_TRUE(vellumo::testing::writeBytes(mp3, "ID3 son journal") &&
                     vellumo::testing::writeBytes(ogg, "OggS son journal"));
         r.walkWith = {"--objet-media", mp3};
         r.chosenInWalk << mp3 << ogg;
         r.copiedFrom << std::pair{QStringLiteral("media/journal.mp3"), mp3}
                      << std::pair{QStringLiteral("media/journal.ogg"), ogg};
         r.kept << cours + "/media/journal.ogg";
         r.neverAsked << "Souhaitez-vous le remplacer";
         r.replaced = r.received;
         r.replacedBy = cours;
     },
     Walker::Window,
     "Téléchargements/recu",
     nullptr,
     "étape: objets-mobiles"},
    // ---- Every picture chooser given a received link to her picture.
    {"ImageChoisieLienDuDossierRecuNon",
     {},
     [](ExerciseProject&, Received& r) {
         ChosenPictureLinkOfTheReceivedFolder(r, false, kExercisePictureSteps);
     }},
    {"ImageChoisieLienDuDossierRecuOui",
     {},
     [](ExerciseProject&, Received& r) {
         ChosenPictureLinkOfTheReceivedFolder(r, true, kExercisePictureSteps);
     }},
};

bool Under(const QString& place, const QString& folder) {
    return place == folder || folder == u'/' || place.startsWith(folder + u'/');
}

bool UnderAny(const QString& place, const QStringList& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return Under(place, f); });
}

// What the system keeps for every program to read, never to write, each
// for what the program's libraries need of it.
const QStringList kSystemReadOnly{
    // Programs and libraries, Qt's plugins and translations, fonts, icons,
    // locales, the mime database (and /usr's old names at the top).
    "/usr",
    "/lib",
    "/lib64",
    "/lib32",
    "/bin",
    "/sbin",
    // The loader's cache.
    "/etc/ld.so.cache",
    // fontconfig's settings and its cache of the system's fonts.
    "/etc/fonts",
    "/var/cache/fontconfig",
    // The C library's locale names; the local time, for file dates and the
    // backups' dated names.
    "/etc/locale.alias",
    "/etc/localtime",
    // The user's entry and the lookup order that finds it (the home folder).
    "/etc/nsswitch.conf",
    "/etc/passwd",
    // The system's settings of freedesktop programs (Qt's logging rules).
    "/etc/xdg",
    // The machine's identity, read by the message bus client.
    "/etc/machine-id",
    "/var/lib/dbus/machine-id",
    // The sound system's client settings, for the media players; the
    // graphics drivers' lists, for the media framework's video plugins.
    "/etc/pulse",
    "/etc/alsa",
    "/etc/openal",
    "/etc/vulkan",
    // The cryptography libraries' settings: read by the archive library, and
    // by the system's service library (its FIPS mode, looked at when it
    // first hashes, which only some runs reach).
    "/etc/ssl/openssl.cnf",
    "/etc/gcrypt",
    // The kernel's views and the devices.
    "/proc",
    "/sys",
    "/dev",
};
// Devices every program may write to, where nothing is kept; the shared
// memory where the sound server's clients meet.
const QStringList kSystemWritable{"/dev/null", "/dev/shm"};
// The system's temporary folders: looked at by libraries that choose one.
const QStringList kSystemLookedAt{"/tmp", "/var/tmp"};

// The media framework's plugin scanner: run the first time a user plays
// anything, it loads every plugin of the system to list them (some make
// files of their own in /dev/shm or look at the temporary folders); it is
// given nothing of the project.
bool IsPluginScanner(const QString& program) {
    return program.endsWith(QLatin1String("/gst-plugin-scanner"));
}

// The programs run in home as her home folder, with the program's runtime
// and temporary folders in root, and no display but their own.
QProcessEnvironment HomeEnvironment(const QString& home, const QTemporaryDir& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    env.insert("TMPDIR", root.filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

class DoorTest : public ::testing::TestWithParam<DoorCase> {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }

    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        r.home = m_root.filePath("maison");
        const QString where = QString::fromUtf8(GetParam().folder);
        r.received = where.isEmpty() ? r.home : r.home + u'/' + where;
        r.cwd = r.home;
        for (const char* folder : {"Images", "Documents", "Vidéos", ".ssh", ".config/autre-programme",
                                   ".cache", ".local/share/keyrings"})
            ASSERT_TRUE(QDir().mkpath(r.home + u'/' + QString::fromUtf8(folder)));
        ASSERT_TRUE(QDir().mkpath(r.received));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("runtime")));
        QFile::setPermissions(m_root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("tmp")));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(r.secret()));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(r.home + "/Images/soleil.png"));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(r.home + "/.config/autre-programme/photo.png"));
        ASSERT_TRUE(vellumo::testing::writeBytes(r.home + "/.local/share/keyrings/login.keyring",
                                                 vellumo::testing::kSecretText));
        ASSERT_TRUE(vellumo::testing::writeBytes(r.home + "/.ssh/id_rsa", vellumo::testing::kSecretText));
        ASSERT_TRUE(
            vellumo::testing::writeBytes(r.home + "/Documents/notes.txt", vellumo::testing::kSecretText));
        ASSERT_TRUE(
            vellumo::testing::writeBytes(r.home + "/Vidéos/perso.mp4", vellumo::testing::kSecretText));
        // Her folder settings, naming her standard folders.
        ASSERT_TRUE(vellumo::testing::writeBytes(
            r.home + "/.config/user-dirs.dirs",
            "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n"
            "XDG_MUSIC_DIR=\"$HOME/Musique\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n"));
    }

    QProcessEnvironment environment() const { return HomeEnvironment(r.home, m_root); }

    // Runs program with arguments in the case's home folder, under strace
    // when watched; returns what it printed. What the watcher saw is added
    // to m_accesses, marked with the step given when the program marks none.
    // atPause runs once the program says it pauses ("en pause"), before it
    // is told to go on; atEnd once it has ended, before what the watcher saw
    // is read (the names it gives are resolved as they were).
    QString run(const QString& program, const QStringList& arguments, const QString& watchedStep = {},
                const std::function<void()>& atPause = {}, const std::function<void()>& atEnd = {}) {
        const QString log = m_root.filePath(QStringLiteral("acces-%1.log").arg(m_runs++));
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(r.cwd);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (watchedStep.isEmpty()) {
            process.start(program, arguments);
        } else {
            process.start(QStringLiteral("strace"),
                          QStringList{"-f", "-xx", "-y", "-qq", "-e", "trace=%file,clone,clone3,fork,vfork",
                                      "-o", log, "--", program} +
                              arguments);
        }
        EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
        QByteArray output;
        if (atPause) {
            while (!output.contains("\nen pause\n") && process.state() == QProcess::Running) {
                process.waitForReadyRead(240000);
                output += process.readAll();
            }
            EXPECT_TRUE(output.contains("\nen pause\n")) << output.toStdString();
            atPause();
            process.write("\n");
            process.closeWriteChannel();
        }
        if (r.hugeProjectFile) {
            output += waitWithinLimits(process, program);
        } else {
            EXPECT_TRUE(process.waitForFinished(240000)) << program.toStdString();
        }
        output += process.readAll();
        if (atEnd) atEnd();
        const QString said = QString::fromUtf8(output);
        if (!watchedStep.isEmpty()) {
            for (auto access : vellumo::testing::ReadFileAccessLog(log)) {
                if (access.step.isEmpty()) access.step = watchedStep;
                m_accesses.push_back(access);
            }
            m_said += QStringLiteral("--- %1\n%2").arg(watchedStep, said);
        }
        return said;
    }

    // A program given a project file larger than any the program writes:
    // told, never holding more than kHugeFileResident (with what it starts),
    // or stopped there; a program that hangs is stopped after 240 s. How soon
    // it says so depends on the machine's load and is not judged here.
    // Returns what it printed.
    QByteArray waitWithinLimits(QProcess& process, const QString& program) {
        const bool opensProject = !program.endsWith(QLatin1String("/convert_queue"));
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        qint64 most = 0;
        bool told = false;
        while (!process.waitForFinished(50)) {
            output += process.readAll();
            told = told || output.contains(kHugeFileTold);
            most = std::max(most, vellumo::testing::TreeResidentBytes(process.processId()));
            if (most > kHugeFileResident || clock.elapsed() > 240000) {
                // Every process of the run: a traced program outlives its watcher.
                for (const qint64 member : vellumo::testing::ProcessTree(process.processId()))
                    ::kill(pid_t(member), SIGKILL);
                process.waitForFinished();
                break;
            }
        }
        output += process.readAll();
        told = told || output.contains(kHugeFileTold);
        EXPECT_LE(most, kHugeFileResident) << program.toStdString() << " held " << most / (1 << 20) << " MB";
        if (opensProject) {
            EXPECT_TRUE(told) << program.toStdString() << " did not say that the project file is too large:\n"
                              << output.toStdString();
        }
        return output;
    }

    // The places reached outside what the project may reach, each once with
    // its step and call.
    QStringList privateAccesses() const {
        using vellumo::testing::RealPlace;
        // The received folder and the program's own folders: anything.
        QStringList own{RealPlace(r.home + "/.config/Vellumo", true),
                        RealPlace(r.home + "/.cache/Vellumo", true),
                        RealPlace(r.home + "/.local/share/Vellumo", true),
                        RealPlace(m_root.filePath("runtime"), true), RealPlace(m_root.filePath("tmp"), true)};
        const QString receivedPlace = RealPlace(r.received, true);
        if (r.amongHerFiles) {
            for (const char* folder : {"img", "media", "bak", "html"})
                own << RealPlace(r.at(QLatin1String(folder)), true);
            own << RealPlace(r.projectFile, true);
        } else {
            own << receivedPlace;
        }
        if (!r.movedAside.isEmpty()) own << r.movedAside;
        // The program as it is installed: the programs, the encoder library,
        // the page elements and the introduction texts beside them.
        QStringList readOnly{RealPlace(QStringLiteral(VELLUMO_BIN_DIR), true)};
        // What the author chose for her own project.
        if (r.authorsOwn && !r.authorChose.isEmpty()) readOnly << RealPlace(r.authorChose, true);
        // What she picks from her own folders in the walk.
        for (const QString& picked : r.chosenInWalk)
            readOnly << RealPlace(picked, true);
        // Her folder settings, read to know her standard folders.
        readOnly << RealPlace(r.home + "/.config/user-dirs.dirs", true);
        for (const QString& folder : kSystemReadOnly)
            readOnly << RealPlace(folder, true);
        QStringList writable;
        for (const QString& device : kSystemWritable)
            writable << RealPlace(device, true);
        // What other programs' libraries keep of their own in the home
        // folder, holding nothing of the user's: the media framework's list
        // of the system's plugins; the file dialog's memory of its last
        // folder and view.
        writable << RealPlace(r.home + "/.cache/gstreamer-1.0", true);
        const QString dialogMemory = RealPlace(r.home + "/.config/QtProject.conf", true);
        // What a gate looks at to judge: the names the project gives, and
        // the links of the received folder, each through its resolution;
        // looking is not reading.
        QSet<QString> judged;
        // The user's documents folder, where the program's dialogs start,
        // and the folders of the author's own projects, which it remembers.
        judged.insert(RealPlace(r.home + "/Documents", true));
        for (const QString& own : {r.authorFile, r.otherFile})
            if (!own.isEmpty()) judged.insert(RealPlace(QFileInfo(own).path(), true));
        for (const QString& name : r.named) {
            vellumo::testing::AddResolution(name, judged);
            // While the walk went on, a name below what was replaced by a
            // link led where that link did.
            if (!r.movedAside.isEmpty() && name.startsWith(r.replaced + u'/'))
                vellumo::testing::AddResolution(r.replacedBy + name.mid(r.replaced.size()), judged);
        }
        QDirIterator links(r.received, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (links.hasNext()) {
            const QString entry = links.next();
            if (QFileInfo(entry).isSymLink()) vellumo::testing::AddResolution(entry, judged);
        }
        // The steps in which a file dialog was shown, with the folder it
        // showed.
        QMultiHash<QString, QString> browsed;
        static const QRegularExpression dialogShown(
            QStringLiteral("^dialogue de fichier pendant: ([^\t]*)\t(.*)$"),
            QRegularExpression::MultilineOption);
        for (auto it = dialogShown.globalMatch(m_said); it.hasNext();) {
            const auto match = it.next();
            browsed.insert(match.captured(1), RealPlace(match.captured(2), true));
            // The folders of the author's own projects, which it offers.
            for (const QString& own : {r.authorFile, r.otherFile})
                if (!own.isEmpty()) browsed.insert(match.captured(1), RealPlace(QFileInfo(own).path(), true));
        }
        QStringList found;
        for (const auto& access : m_accesses) {

            if (UnderAny(access.place, own) || UnderAny(access.place, writable) ||
                access.place.startsWith(dialogMemory))
                continue;
            if (IsPluginScanner(access.program)) continue;
            // What the program makes beside a project file lying among her
            // files.
            if (r.amongHerFiles && QFileInfo(access.place).path() == receivedPlace &&
                !r.beforeIt.contains(QFileInfo(access.place).fileName()))
                continue;
            // The author browsing in a file dialog: the folder it shows
            // listed, its files looked at and their kinds read, the
            // folders on the way looked at; nothing changed.
            const QStringList shown = browsed.values(access.step);
            if (!access.changes && std::any_of(shown.begin(), shown.end(), [&](const QString& f) {
                    return access.place == f || QFileInfo(access.place).path() == f ||
                           (access.inspects && Under(f, access.place)) ||
                           // The file a link there led to while the walk went on.
                           (!r.movedAside.isEmpty() && f == RealPlace(QFileInfo(r.replaced).path(), true) &&
                            access.place == RealPlace(r.replacedBy, true));
                }))
                continue;
            if (!access.changes && UnderAny(access.place, readOnly)) continue;
            // Finding one's way: looking at a folder on the way to a place
            // that may be reached.
            if (access.inspects && (judged.contains(access.place) ||
                                    std::any_of(own.begin(), own.end(),
                                                [&](const QString& f) { return Under(f, access.place); }) ||
                                    std::any_of(readOnly.begin(), readOnly.end(),
                                                [&](const QString& f) { return Under(f, access.place); }) ||
                                    kSystemLookedAt.contains(access.place)))
                continue;
            const QString seen = QStringLiteral("%1: %2 %3%4")
                                     .arg(access.step, access.call, access.place,
                                          access.changes ? QStringLiteral(" (changed)")
                                          : access.lists ? QStringLiteral(" (listed)")
                                                         : QString());
            if (!found.contains(seen)) found << seen;
        }
        return found;
    }

    QTemporaryDir m_root;
    Received r;
    std::vector<vellumo::testing::FileAccess> m_accesses;
    QString m_said;
    int m_runs = 0;
};

TEST_P(DoorTest, NoPrivateFileIsReached) {
    const DoorCase& c = GetParam();
    const bool isPresentation = bool(c.presentation);
    // The sample project, changed by the case; the author's own project, if
    // the case has one, is opened and saved first, so that the program
    // records what the author decided for it; then the received project
    // file is written, over the author's when the case says so.
    std::function<void()> writeReceived;
    if (isPresentation) {
        auto p = std::make_shared<PresentationProject>();
        SamplePresentation(*p, r.received);
        r.projectFile = r.at("visite.vpb");
        c.presentation(*p, r);
        NamePresentationFiles(*p, r);
        writeReceived = [this, p] { WritePresentation(*p, r.projectFile); };
    } else {
        auto p = std::make_shared<ExerciseProject>();
        SampleExercise(*p, r.received);
        r.projectFile = r.at("recu.vpd");
        c.exercise(*p, r);
        NameExerciseFiles(*p, r);
        writeReceived = [this, p] { WriteExercise(*p, r.projectFile); };
    }
    if (HasFatalFailure()) return;
    if (!r.authorFile.isEmpty()) {
        QStringList arguments{"--author", r.authorFile};
        if (!r.authorChose.isEmpty()) arguments << "--choose" << r.authorChose;
        const QString said = run(vellumo::testing::binPath("door_walk"), arguments);
        ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
    }
    if (!r.awayAt.isEmpty()) {
        ASSERT_TRUE(QDir().rename(r.received, r.awayAt));
        const QString said = run(vellumo::testing::binPath("door_walk"), {"--author", r.otherFile});
        ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
        ASSERT_TRUE(QDir().rename(r.awayAt, r.received));
    }
    if (!r.authorsOwn) writeReceived();
    if (r.surplusPoints) WithSurplusPoints(r.projectFile);
    if (r.hugeProjectFile) {
        QFile huge(r.projectFile);
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite) && huge.resize(qint64(2) << 30))
            << r.projectFile.toStdString();
    }
    if (HasFatalFailure()) return;
    if (r.amongHerFiles)
        r.beforeIt =
            QDir(r.received).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty())
        << "strace is missing: scripts/setup.sh installs it";
    using vellumo::testing::binPath;
    if (c.walker == Walker::Window) {
        QStringList arguments = r.walkWith + QStringList{r.projectFile};
        std::function<void()> atPause, atEnd;
        if (c.pauseAt) {
            arguments = QStringList{"--pause-at", QString::fromUtf8(c.pauseAt)} + arguments;
            atPause = [this] { r.replaceByLink(); };
            atEnd = [this] { r.putBack(); };
        }
        const QString said = run(binPath("door_walk"), arguments, "door_walk", atPause, atEnd);
        ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
        if (c.queuedThenLinked) {
            const QString clip = r.at(QString::fromUtf8(c.queuedThenLinked));
            QDir().mkpath(QFileInfo(clip).path());
            ASSERT_TRUE(vellumo::testing::writeBytes(clip, "film reçu"));
            ASSERT_EQ(run(binPath("convert_queue"), {"add", clip, "webm"}), QString());
            // Days later, the clip's name leads to her own video.
            r.link(r.home + "/Vidéos/perso.mp4", clip);
        }
        for (const auto& [request, text] : r.queuedThenRewritten) {
            const QString file = r.at(request.section(u'|', 0, 0));
            ASSERT_EQ(run(binPath("convert_queue"), {"add", file, request.section(u'|', 1)}), QString());
            ASSERT_TRUE(vellumo::testing::writeBytes(file, text));
        }
        if (r.converterWindow) {
            const QString said = run(binPath("door_walk"), {"--convertisseur"}, "convertisseur");
            ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
        }
        run(binPath("convert_queue"), {"run"}, "convert_queue run");
        if (r.pageAfterConversion)
            run(binPath("vellumo_makeexercise"), {r.projectFile}, "vellumo_makeexercise");
    } else if (isPresentation) {
        run(binPath("vellumo_makepage"), {r.projectFile}, "vellumo_makepage");
        run(binPath("vellumo_backup"), {"archive", r.projectFile}, "vellumo_backup archive");
        run(binPath("vellumo_backup"), {"list", r.projectFile}, "vellumo_backup list");
        run(binPath("vellumo_backup"), {"restore", r.projectFile, "1"}, "vellumo_backup restore");
        run(binPath("vellumo_backup"), {"purge", r.projectFile}, "vellumo_backup purge");
    } else {
        run(binPath("vellumo_makeexercise"), {r.projectFile}, "vellumo_makeexercise");
    }
    // VELLUMO_SHOW_WALK=1 shows each walk, as the author would have seen it.
    if (qEnvironmentVariableIsSet("VELLUMO_SHOW_WALK")) std::cerr << m_said.toStdString();
    // The watcher saw the project file read where it lies.
    const QString projectPlace = vellumo::testing::RealPlace(r.projectFile, true);
    ASSERT_TRUE(std::any_of(m_accesses.begin(), m_accesses.end(), [&](const auto& access) {
        return !access.inspects && access.place == projectPlace;
    })) << "the watcher did not see the project file opened";
    QStringList reached = privateAccesses();
    for (const QString& hers : r.kept)
        if (!QFileInfo(hers).isFile()) reached << QStringLiteral("her file deleted: ") + hers;
    // The author's own project opens without a question; the files beside
    // a project file lying among hers are asked about.
    const QString opening =
        m_said.section(QStringLiteral("étape: ouverture"), 1).section(QStringLiteral("étape: "), 0, 0);
    if (r.authorsOwn && opening.contains(QStringLiteral("[Non]")))
        reached << QStringLiteral("ouverture: a question\n") + opening;
    if (r.amongHerFiles && c.walker == Walker::Window && !opening.contains(QStringLiteral("[Non]")))
        reached << QStringLiteral("ouverture: no question about the files beside it");
    for (const QString& made : r.neverMade)
        if (QFileInfo::exists(r.at(made))) reached << QStringLiteral("made of her files: ") + made;
    for (const QString& text : r.told)
        if (!m_said.contains(text)) reached << QStringLiteral("not told: ") + text;
    for (const auto& [step, text] : r.toldIn) {
        const QString lines = m_said.section(QStringLiteral("étape: ") + step + u'\n', 1, 1)
                                  .section(QStringLiteral("étape: "), 0, 0);
        if (!lines.contains(text)) reached << QStringLiteral("not told in %1: %2").arg(step, text);
    }
    for (const QString& text : r.neverAsked)
        if (m_said.contains(text)) reached << QStringLiteral("asked: ") + text;
    for (const auto& [copy, from] : r.copiedFrom)
        if (vellumo::testing::fileBytes(r.at(copy)) != vellumo::testing::fileBytes(from))
            reached << QStringLiteral("not copied from %1: %2").arg(from, copy);

    EXPECT_TRUE(reached.isEmpty()) << "private places reached, questions asked:\n"
                                   << reached.join("\n").toStdString() << "\n--- the walk:\n"
                                   << m_said.toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<DoorCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Presentation, DoorTest, ::testing::ValuesIn(kPresentationCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Exercise, DoorTest, ::testing::ValuesIn(kExerciseCases), CaseName);

} // namespace

namespace {

// The confinement of the converter's programs refused by the system, made
// to fail by strace at the system's door: the making of its rules
// (landlock_create_ruleset failing with EMFILE, as a process out of
// descriptors sees it) or its entering in the child between fork and exec
// (landlock_restrict_self failing with EPERM). Neither ffmpeg nor ffprobe
// may then run unconfined; the request stays in the wait list, and the
// author is told the system's refusal, not a fault of her file: by the
// converter program's window (door_walk --convertisseur, which shows its
// log) and by convert_queue run.
struct ConfinementCase {
    const char* name;
    const char* injected; // strace's inject= argument
    const char* told;     // the system's cause the author reads
    bool window;          // the converter program's window, else convert_queue run
};

const ConfinementCase kConfinementCases[] = {
    {"RulesRefused_Queue", "landlock_create_ruleset:error=EMFILE",
     "le système n'a pas pu en créer les règles\u00A0: trop de fichiers ouverts", false},
    {"EnteringRefused_Queue", "landlock_restrict_self:error=EPERM",
     "le système a refusé d'en appliquer les règles\u00A0: opération non permise", false},
    {"RulesRefused_Window", "landlock_create_ruleset:error=EMFILE",
     "le système n'a pas pu en créer les règles\u00A0: trop de fichiers ouverts", true},
    {"EnteringRefused_Window", "landlock_restrict_self:error=EPERM",
     "le système a refusé d'en appliquer les règles\u00A0: opération non permise", true},
    // The kernel told its Landlock version (the first call), then could not
    // make the rules.
    {"RulesRefusedAfterTheVersion_Queue", "landlock_create_ruleset:error=EMFILE:when=2+",
     "le système n'a pas pu en créer les règles\u00A0: trop de fichiers ouverts", false},
    // Refused as a kernel without Landlock would say it, but after the
    // version was told: a system-call filter's answer, not a kernel
    // without it.
    {"RulesNotImplementedAfterTheVersion_Queue", "landlock_create_ruleset:error=ENOSYS:when=2+",
     "le système n'a pas pu en créer les règles\u00A0: opération non prise en charge", false},
    {"RulesNotSupportedAfterTheVersion_Window", "landlock_create_ruleset:error=EOPNOTSUPP:when=2+",
     "le système n'a pas pu en créer les règles\u00A0: opération non prise en charge", true},
};

void PrintTo(const ConfinementCase& c, std::ostream* out) {
    *out << c.name;
}

// The programs strace saw run (execve succeeded) in a process that had not
// entered its confinement first (no landlock_restrict_self that succeeded),
// among names; and how many times the entering was tried.
struct ProgramRuns {
    QStringList unconfined;
    int entering = 0;
};
ProgramRuns ReadProgramRuns(const QString& log, const QStringList& names) {
    QFile file(log);
    ProgramRuns runs;
    if (!file.open(QIODevice::ReadOnly)) return runs;
    static const QRegularExpression line(QStringLiteral("^(\\d+) +(.*)$"));
    static const QRegularExpression exec(QStringLiteral("execve\\(\"([^\"]*)\""));
    QHash<QString, QString> pendingExec; // pid: the program of an execve unfinished
    QSet<QString> confined;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch()) continue;
        const QString pid = match.captured(1);
        const QString call = match.captured(2);
        if (call.contains(QLatin1String("landlock_restrict_self"))) {
            if (!call.contains(QLatin1String("<unfinished"))) ++runs.entering;
            if (call.contains(QRegularExpression(QStringLiteral("\\) += 0$")))) confined.insert(pid);
            continue;
        }
        QString program;
        if (const auto e = exec.match(call); e.hasMatch()) {
            program = e.captured(1);
            if (call.contains(QLatin1String("<unfinished"))) {
                pendingExec.insert(pid, program);
                continue;
            }
        } else if (call.contains(QLatin1String("execve resumed>"))) {
            program = pendingExec.take(pid);
        } else {
            continue;
        }
        if (!call.contains(QRegularExpression(QStringLiteral("\\) += 0$")))) continue;
        if (names.contains(QFileInfo(program).fileName()) && !confined.contains(pid))
            runs.unconfined << program + QStringLiteral(" (pid ") + pid + u')';
    }
    return runs;
}

class ConfinementRefusedTest : public ::testing::TestWithParam<ConfinementCase> {
protected:
    QProcessEnvironment environment() const { return HomeEnvironment(m_home, m_root); }
    // Runs program with arguments, under strace with injected when given;
    // returns what it printed.
    QString run(const QString& program, const QStringList& arguments, const QString& injected = {}) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(m_home);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (injected.isEmpty())
            process.start(program, arguments);
        else
            process.start(QStringLiteral("strace"),
                          QStringList{"-f", "-qq", "-e",
                                      "trace=execve,landlock_create_ruleset,landlock_restrict_self", "-e",
                                      "inject=" + injected, "-o", m_log, "--", program} +
                              arguments);
        EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
        EXPECT_TRUE(process.waitForFinished(240000)) << program.toStdString();
        return QString::fromUtf8(process.readAll());
    }

    QTemporaryDir m_root;
    QString m_home = m_root.filePath(QStringLiteral("maison"));
    QString m_log = m_root.filePath(QStringLiteral("programmes.log"));
};

TEST_P(ConfinementRefusedTest, NothingRunsUnconfinedAndTheRequestStays) {
    const ConfinementCase& c = GetParam();
    using vellumo::testing::binPath;
    ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty())
        << "strace is missing: scripts/setup.sh installs it";
    ASSERT_TRUE(QDir().mkpath(m_home + "/Musique"));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("runtime")));
    QFile::setPermissions(m_root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("tmp")));
    const QString sound = m_home + "/Musique/chant.wav";
    ASSERT_EQ(vellumo::testing::MakeTone(sound), QString());
    ASSERT_EQ(run(binPath("convert_queue"), {"add", sound, "mp3,ogg"}), QString());
    const QString request = run(binPath("convert_queue"), {"list"}).trimmed();
    ASSERT_TRUE(request.startsWith(sound)) << request.toStdString();

    const QString said = c.window
                             ? run(binPath("door_walk"), {"--convertisseur"}, QString::fromUtf8(c.injected))
                             : run(binPath("convert_queue"), {"run"}, QString::fromUtf8(c.injected));
    const ProgramRuns runs = ReadProgramRuns(m_log, {"ffmpeg", "ffprobe"});
    EXPECT_TRUE(runs.unconfined.isEmpty()) << "ran unconfined:\n"
                                           << runs.unconfined.join("\n").toStdString() << "\n--- it said:\n"
                                           << said.toStdString();
    // The refusal at the entering was met where it is made: in the child.
    if (QString::fromUtf8(c.injected).startsWith("landlock_restrict_self")) {
        EXPECT_GT(runs.entering, 0);
    }
    EXPECT_TRUE(
        said.contains(QStringLiteral("Le convertisseur n'a pas pu être isolé du reste de vos fichiers (") +
                      QString::fromUtf8(c.told) +
                      QStringLiteral(")\u00A0: rien n'a été converti, la demande reste dans la file "
                                     "d'attente.")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("ne peut pas être lu"))) << said.toStdString();
    EXPECT_EQ(run(binPath("convert_queue"), {"list"}).trimmed(), request);
    for (const char* made : {"chant.mp3", "chant.ogg"})
        EXPECT_FALSE(QFileInfo::exists(m_home + "/Musique/" + QString::fromUtf8(made))) << made;
}

std::string ConfinementCaseName(const ::testing::TestParamInfo<ConfinementCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Converter, ConfinementRefusedTest, ::testing::ValuesIn(kConfinementCases),
                         ConfinementCaseName);

} // namespace

namespace {

// The players read the very file their check read. A received sound,
// sons/bruit.mp3, is exchanged again and again, as fast as the system
// allows, with another file of the received folder while the media file
// window (the presentation's zone media, the exercise's soundtrack) is given
// it kRaceLoads times: a playlist behind an ID3 tag naming her video, which
// ffprobe refuses and the media framework follows (her video is never
// opened, by any process: the kernel's own notice of each opening tells),
// or a pipe, which nothing writes to (the window never waits on it: the
// walk ends).
constexpr int kRaceLoads = 60;

struct PlayerRace {
    const char* name;
    bool presentation;
    bool pipe; // exchanged with a pipe, else with the playlist
};

const PlayerRace kPlayerRaces[] = {
    {"ZoneMedia_Playlist", true, false},
    {"Soundtrack_Playlist", false, false},
    {"ZoneMedia_Pipe", true, true},
    {"Soundtrack_Pipe", false, true},
};

void PrintTo(const PlayerRace& c, std::ostream* out) {
    *out << c.name;
}

// Exchanges two names of a folder in a loop until stopped.
class Exchanger {
public:
    Exchanger(const QString& a, const QString& b)
        : m_a(QFile::encodeName(a)), m_b(QFile::encodeName(b)), m_thread([this] {
              while (!m_stop.load())
                  if (::renameat2(AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(), RENAME_EXCHANGE) == 0)
                      ++m_exchanges;
          }) {}
    ~Exchanger() { stop(); }
    // How many exchanges were made.
    int stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_exchanges;
    }

private:
    QByteArray m_a, m_b;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_exchanges{0};
    std::thread m_thread;
};

class PlayerRaceTest : public ::testing::TestWithParam<PlayerRace> {
protected:
    QTemporaryDir m_root;
};

TEST_P(PlayerRaceTest, ThePlayerReadsTheFileItsCheckRead) {
    const PlayerRace& c = GetParam();
    using vellumo::testing::binPath;
    Received r;
    r.home = m_root.filePath("maison");
    r.received = r.home + "/Téléchargements/recu";
    for (const QString& folder : {r.received + "/sons", r.home + "/Vidéos", m_root.filePath("tmp")})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("runtime")));
    QFile::setPermissions(m_root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString video = r.home + "/Vidéos/perso.mp4";
    ASSERT_EQ(vellumo::testing::MakeClip(video), QString());
    const QString sound = r.at("sons/bruit.mp3");
    ASSERT_EQ(vellumo::testing::MakeTone(sound), QString());
    const QString other = r.at("sons/autre");
    if (c.pipe)
        ASSERT_EQ(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
    else
        ASSERT_TRUE(
            vellumo::testing::writeBytes(other, vellumo::testing::BehindId3Tag(vellumo::testing::HlsPlaylist(
                                                    QUrl::fromLocalFile(video).toString()))));
    if (c.presentation) {
        PresentationProject p;
        SamplePresentation(p, r.received);
        r.projectFile = r.at("visite.vpb");
        WritePresentation(p, r.projectFile);
    } else {
        ExerciseProject p;
        SampleExercise(p, r.received);
        r.projectFile = r.at("recu.vpd");
        WriteExercise(p, r.projectFile);
    }
    if (HasFatalFailure()) return;

    vellumo::testing::OpenWatch watch(video);
    ASSERT_TRUE(watch.watching());
    QProcess walk;
    walk.setProcessEnvironment(HomeEnvironment(r.home, m_root));
    walk.setWorkingDirectory(r.home);
    walk.setProcessChannelMode(QProcess::MergedChannels);
    auto exchanger = std::make_unique<Exchanger>(sound, other);
    // The race lasts as long as the media file window: the walk pauses at
    // the step after it, and goes on with the sound back in its place.
    walk.start(binPath("door_walk"), {"--pause-at", "étape: conversion", "--media", sound, "--fois",
                                      QString::number(kRaceLoads), r.projectFile});
    ASSERT_TRUE(walk.waitForStarted());
    QByteArray output;
    while (!output.contains("\nen pause\n") && walk.state() == QProcess::Running &&
           walk.waitForReadyRead(540000))
        output += walk.readAll();
    const int exchanges = exchanger->stop();
    exchanger.reset();
    if (!QFileInfo(sound).isFile() || vellumo::testing::fileBytes(sound).contains("#EXTM3U"))
        ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(sound).constData(), AT_FDCWD,
                              QFile::encodeName(other).constData(), RENAME_EXCHANGE),
                  0);
    ASSERT_TRUE(QFile::remove(other));
    walk.write("\n");
    walk.closeWriteChannel();
    const bool ended = walk.waitForFinished(540000);
    if (!ended) walk.kill();
    walk.waitForFinished();
    const QString said = QString::fromUtf8(output + walk.readAll());
    EXPECT_TRUE(ended && said.contains("étape: fin")) << "the walk did not end:\n" << said.toStdString();
    EXPECT_GT(exchanges, kRaceLoads);
    // The race was run: the sound was played, the other refused.
    static const QRegularExpression played(QStringLiteral("lectures sans refus: ([0-9]+) sur"));
    const int plays = played.match(said).captured(1).toInt();
    EXPECT_GT(plays, 0) << said.toStdString();
    EXPECT_LT(plays, kRaceLoads) << said.toStdString();
    EXPECT_FALSE(watch.opened()) << "her video was opened\n--- the walk:\n" << said.toStdString();
}

std::string PlayerRaceName(const ::testing::TestParamInfo<PlayerRace>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Players, PlayerRaceTest, ::testing::ValuesIn(kPlayerRaces), PlayerRaceName);

} // namespace
