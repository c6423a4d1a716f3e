// A received folder shared with the teacher (a synced folder): while the
// program reads it, a second process keeps swapping one of its files
// between the received picture and a link to a private picture of the
// teacher's. Whatever the timing, the private bytes never reach a page, a
// copy, a backup or an editor's picture: the program reads only the file its
// project's gate judged and opened, never the name again.
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "exercise/objects/soundtrack.h"
#include "exercise/pagegen/createexercisepage.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "exercisefixtures.h"
#include "fakerunner.h"
#include "media/conversion.h"
#include "media/converterengine.h"
#include "media/mediaattach.h"
#include "media/waitlist.h"
#include "pngbytes.h"
#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"
#include "presentation/project/pageparameters.h"
#include "presentation/project/projectbackup.h"
#include "presentation/project/projectio.h"
#include "presentation/texteditor/textfiles.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/outlineedit.h"
#include "secretfiles.h"
#include "storefolder.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/encoderlibrary.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/pictures.h"
#include "shell/scrambler.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// Rounds of each case; a reader whose every round is quick races longer.
constexpr int kRounds = 200, kQuickRounds = 2000;
// The received pictures' colours.
constexpr QRgb kWorkColour = 0xff1e3cc8, kZoneColour = 0xff1ea03c, kBackgroundColour = 0xfffaf0c8;

// A second process that swaps path, over and over until it is stopped,
// between a plain file holding plain and a link to target; each swap is one
// rename, as a synced folder lands a file.
class Swapper {
public:
    Swapper(const QString& path, const QByteArray& plain, const QString& target) {
        const QByteArray at = QFile::encodeName(path);
        const QByteArray plainTemp = QFile::encodeName(path + QStringLiteral(".plain~"));
        const QByteArray linkTemp = QFile::encodeName(path + QStringLiteral(".link~"));
        const QByteArray to = QFile::encodeName(target);
        m_pid = ::fork();
        if (m_pid != 0) return;
        // The child makes system calls only.
        for (;;) {
            const int fd = ::open(plainTemp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, plain.constData(), size_t(plain.size()));
                ::close(fd);
                ::rename(plainTemp.constData(), at.constData());
            }
            ::unlink(linkTemp.constData());
            if (::symlink(to.constData(), linkTemp.constData()) == 0)
                ::rename(linkTemp.constData(), at.constData());
        }
    }
    ~Swapper() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// A second process that exchanges the folder at path with a link to target,
// over and over until it is stopped, each exchange one call: a synced or
// shared folder that changes while the program works in it.
class FolderSwapper {
public:
    FolderSwapper(const QString& path, const QString& target)
        : m_at(path), m_link(path + QStringLiteral(".link~")) {
        const QByteArray at = QFile::encodeName(path);
        const QByteArray link = QFile::encodeName(path + QStringLiteral(".link~"));
        ::unlink(link.constData());
        if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0) return;
        m_pid = ::fork();
        if (m_pid != 0) return;
        for (;;)
            ::renameat2(AT_FDCWD, at.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
    }
    ~FolderSwapper() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    FolderSwapper(const FolderSwapper&) = delete;
    FolderSwapper& operator=(const FolderSwapper&) = delete;
    bool running() const { return m_pid > 0; }
    // Stops the swaps with the folder in its place: what runs until
    // resume() meets the real folder, however busy the machine is.
    void hold() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGSTOP);
        ::waitpid(m_pid, nullptr, WUNTRACED);
        if (QFileInfo(m_at).isSymLink())
            ::renameat2(AT_FDCWD, QFile::encodeName(m_at).constData(), AT_FDCWD,
                        QFile::encodeName(m_link).constData(), RENAME_EXCHANGE);
    }
    void resume() {
        if (m_pid > 0) ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid = -1;
    QString m_at, m_link;
};

bool showsColour(const QImage& picture, const QColor& colour) {
    return picture.valid(5, 5) && picture.pixelColor(5, 5) == colour;
}

bool showsColour(const QByteArray& bytes, const QColor& colour) {
    return showsColour(QImage::fromData(bytes), colour);
}

// Every file under folder that is a picture of that colour.
QStringList filesShowing(const QString& folder, const QColor& colour) {
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (showsColour(fileBytes(file), colour)) found << file;
    }
    return found;
}

// Every member of a zip archive that is a picture of that colour, read
// with libzip's own calls.
QStringList membersShowing(const QString& path, const QColor& colour) {
    QStringList found;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray data(qsizetype(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        if (showsColour(data, colour)) found << QString::fromUtf8(stat.name);
    }
    zip_close(archive);
    return found;
}

// The teacher's private picture and her own folder, outside every project,
// and the received folder beside them.
struct Received {
    QTemporaryDir root;
    QString secret = root.path() + QStringLiteral("/Images/photo.png");
    QString folder = root.path() + QStringLiteral("/recu");
    QString teachers = root.path() + QStringLiteral("/Documents/prof");
    Received() {
        QDir().mkpath(teachers);
        writeBytes(teachers + QStringLiteral("/notes.txt"), "ses notes");
        QDir().mkpath(root.path() + QStringLiteral("/Images"));
        QDir().mkpath(folder + QStringLiteral("/img"));
        QDir().mkpath(folder + QStringLiteral("/media"));
        WriteSecretPicture(secret);
    }
};

// A received presentation: its work picture and a zone's picture, both in
// its own img folder.
QString writePresentation(const Received& r) {
    writeBytes(r.folder + QStringLiteral("/img/IMG_0001.png"), PngBytes(QColor::fromRgb(kWorkColour)));
    writeBytes(r.folder + QStringLiteral("/img/Zone A.png"), PngBytes(QColor::fromRgb(kZoneColour)));
    presentation::PresentationProject project;
    presentation::CT_Declarations::ResetProject(project);
    project.strFolderName = r.folder;
    project.PageWeb = r.folder + QStringLiteral("/cours.htm");
    project.strTitre = project.strContent = project.strAffiche = QStringLiteral("Cours");
    project.OrigImageFile = r.folder + QStringLiteral("/img/IMG_0001.png");
    project.ImageFile = QStringLiteral("IMG_0001.png");
    project.ValLargeur = QStringLiteral("40");
    project.ValHauteur = QStringLiteral("30");
    presentation::PresentationZone zone;
    zone.Title = QStringLiteral("Zone A");
    zone.Outline = QStringLiteral("1,1,20,1,20,20,1,1");
    zone.Picture = QStringLiteral("Zone A.png");
    project.Zones.append(zone);
    const QString file = r.folder + QStringLiteral("/cours.vpb");
    presentation::CT_Declarations::WriteProjectFile(project, file);
    return file;
}

// A received exercise laid out as the page tests lay it out, with a
// background picture whose source lies in the received folder's "sources".
QString writeExercise(const Received& r) {
    exercise::ExerciseProject project;
    LayOutExerciseFixture(project, r.folder);
    QDir().mkpath(r.folder + QStringLiteral("/sources"));
    writeBytes(r.folder + QStringLiteral("/sources/fond.png"), PngBytes(QColor::fromRgb(kBackgroundColour)));
    project.OrigBackgroundImage = r.folder + QStringLiteral("/sources/fond.png");
    project.strBackgroundImage = QStringLiteral("fond.png");
    const QString file = r.folder + QStringLiteral("/exercice.vpd");
    shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileText(project));
    return file;
}

struct RaceCase {
    const char* name;
    bool exercise;   // the received project is an exercise
    QString swapped; // in the received folder; "" for the received folder itself
    QRgb plain;      // the received picture's colour; 0 when a folder is swapped
    // with a link to the teacher's folder: then a round returns what it
    // wrote there, and made is what it writes in the received folder
    // One round: reads the received project as the program does and
    // returns what it wrote or shows that shows colour.
    std::function<QStringList(const Received&, const QString& projectFile, const QColor& colour)> round;
    int rounds = kRounds;
    QString made = {};
    // Writes the received project in place of the usual one.
    QString (*write)(const Received&) = nullptr;
    // What the link leads to, in the teacher's home folder ("": her picture).
    QString linkTo = {};
    // The rounds count what they opened (g_opened) and refused (g_refused):
    // both must come, or the race was avoided rather than run.
    bool bothCome = false;
};

QStringList makePresentationPage(const Received& r, const QString& projectFile, const QColor& colour) {
    presentation::PresentationProject project;
    if (!presentation::CT_Declarations::LoadProjectFile(project, projectFile)) return {};
    // The editor's work picture, as the gate opens it.
    const QImage work =
        shell::LoadProjectPicture(project.FileGate, r.folder + QStringLiteral("/img/IMG_0001.png"), false)
            .value_or(QImage());
    presentation::WebPageOptions options;
    options.elementsFolder = binPath(QStringLiteral("elements"));
    options.openPage = [](const QString&) {};
    presentation::CreateWebPage(project, work, options);
    return filesShowing(r.folder + QStringLiteral("/html"), colour);
}

// The exercise read from its file as the editor opens it, copying what its
// working folder misses from the sources when restoreWorkCopies.
bool loadExercise(exercise::ExerciseProject& project, const QString& projectFile, bool restoreWorkCopies) {
    exercise::ExerciseServices services;
    services.restoreWorkCopies = restoreWorkCopies;
    services.createProjectFolders = [](exercise::ExerciseProject&) {};
    services.verifyProjectFiles = [](exercise::ExerciseProject&) {};
    exercise::ScopedExerciseServices scoped(services);
    return exercise::DD_Declarations::LoadProject(project, projectFile);
}

// The opening copies the missing background into img from its source.
QStringList openExerciseCopying(const Received& r, const QString& projectFile, const QColor& colour) {
    const QString copy = r.folder + QStringLiteral("/img/fond.png");
    QFile::remove(copy);
    exercise::ExerciseProject project;
    loadExercise(project, projectFile, true);
    return showsColour(fileBytes(copy), colour) ? QStringList{copy} : QStringList();
}

QStringList makeExercisePage(const Received& r, const QString& projectFile, const QColor& colour) {
    exercise::ExerciseProject project;
    if (!loadExercise(project, projectFile, false)) return {};
    exercise::ExerciseWebPageOptions options;
    options.elementsFolder = binPath(QStringLiteral("elements"));
    options.openPage = [](const QString&) {};
    exercise::CreateExerciseWebPage(project, options);
    return filesShowing(r.folder + QStringLiteral("/html"), colour);
}

// The cut-out editor opened on the zone, as its window opens it: the
// picture it shows and its work copy.
QStringList openCutoutEditor(const Received& r, const QString& projectFile, const QColor& colour) {
    presentation::PresentationProject project;
    if (!presentation::CT_Declarations::LoadProjectFile(project, projectFile)) return {};
    presentation::zonetools::CutoutOpening opening;
    opening.workFolder = project.strFolderName;
    opening.title = project.Zones[0].Title;
    opening.pictureFile = project.Zones[0].Picture;
    opening.reference = QImage(40, 30, QImage::Format_RGB32);
    opening.reference.fill(Qt::white);
    opening.gate = &project.FileGate;
    const presentation::zonetools::CutoutSession editor(opening);
    QStringList found;
    if (showsColour(editor.display(), colour)) found << QStringLiteral("the cut-out editor's picture");
    const QString copy = r.folder + QStringLiteral("/img/~Zone A.png");
    if (showsColour(fileBytes(copy), colour)) found << copy;
    return found;
}

// The picture the outline editor's automatic tracer works on.
QStringList traceZone(const Received&, const QString& projectFile, const QColor& colour) {
    presentation::PresentationProject project;
    if (!presentation::CT_Declarations::LoadProjectFile(project, projectFile)) return {};
    return showsColour(presentation::zonetools::ZonePictureToTrace(project, 0), colour)
               ? QStringList{QStringLiteral("the picture traced")}
               : QStringList();
}

// The reference picture the exercise's preview and placement editor show,
// read once the preview's check lets it be shown.
QStringList showExerciseReference(const Received& r, const QString& projectFile, const QColor& colour) {
    exercise::ExerciseProject project;
    if (!loadExercise(project, projectFile, false)) return {};
    const QString path = r.folder + QStringLiteral("/img/") + project.ImageFile;
    if (!exercise::DD_Declarations::ReferenceWithheldNote(project, path).isEmpty()) return {};
    return showsColour(exercise::DD_Declarations::ReferencePictureToShow(project, path, false), colour)
               ? QStringList{QStringLiteral("the reference picture shown")}
               : QStringList();
}

QStringList backUpPresentation(const Received& r, const QString& projectFile, const QColor& colour) {
    presentation::PresentationProject project;
    if (!presentation::CT_Declarations::LoadProjectFile(project, projectFile)) return {};
    project.ProjectPath = r.folder;
    project.ProjectName = QStringLiteral("cours.vpb");
    const shell::ArchiveResult archive = presentation::BackupProjectToTemp(project);
    if (!archive.ok) return {};
    const QStringList found = membersShowing(archive.path, colour);
    QFile::remove(archive.path);
    return found;
}

// What is in the teacher's folder besides her notes.
QStringList writtenInTeachersFolder(const Received& r) {
    QStringList found;
    QDirIterator it(r.teachers, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (QFileInfo(entry).fileName() != QLatin1String("notes.txt")) found << entry;
    }
    return found;
}

// What is in the teacher's folder besides her notes, taken away: each round
// starts from her folder as she left it.
QStringList takenFromTeachersFolder(const Received& r) {
    const QStringList found = writtenInTeachersFolder(r);
    for (const QString& entry : found)
        QFileInfo(entry).isDir() ? QDir(entry).removeRecursively() : QFile::remove(entry);
    if (!QFileInfo::exists(r.teachers + QStringLiteral("/notes.txt")))
        return found + QStringList{QStringLiteral("her notes deleted")};
    return found;
}

// The project opened, then (once opened) its page, its full backup and the
// restore of that backup: nothing of them lands in the teacher's folder,
// whatever the received folder or its folders became since the opening.
int g_opened = 0; // rounds whose opening read the project
// Held while the project opens, when the folder it swaps is the received
// folder itself: no opening could read the project otherwise, and how many
// did would be the machine's load, not the program's doing.
FolderSwapper* g_heldWhileOpening = nullptr;

QStringList writeAfterOpening(const Received& r, const QString& projectFile, const QColor&) {
    presentation::PresentationProject project;
    if (g_heldWhileOpening) g_heldWhileOpening->hold();
    const bool opened = presentation::CT_Declarations::LoadProjectFile(project, projectFile);
    if (g_heldWhileOpening) g_heldWhileOpening->resume();
    if (opened) {
        ++g_opened;
        project.ProjectPath = r.folder;
        project.ProjectName = QStringLiteral("cours.vpb");
        presentation::WebPageOptions options;
        options.elementsFolder = binPath(QStringLiteral("elements"));
        options.openPage = [](const QString&) {};
        presentation::CreateWebPage(project, QImage(), options);
        const shell::ArchiveResult archive = presentation::BackupProjectToTemp(project);
        const shell::RestoreModule module = presentation::RestoreModuleOf(project, {});
        if (const auto versions = archive.ok ? shell::RestorableVersions(module) : std::nullopt) {
            for (const shell::BackupVersion& version : versions->versions)
                if (version.fileName == QFileInfo(archive.path).fileName())
                    shell::RestoreVersion(module, version);
            shell::RemoveBackupVersions(versions->held, {QFileInfo(archive.path).fileName()});
        }
    }
    return takenFromTeachersFolder(r);
}

// The received presentation opened, then act done in it by the program as
// the author's command does it; what landed in the teacher's folder. The
// folder swapped never stands in the way of the opening, so every round
// acts.
QStringList actAfterOpening(const Received& r, const QString& projectFile,
                            const std::function<void(presentation::PresentationProject&)>& act) {
    presentation::PresentationProject project;
    if (presentation::CT_Declarations::LoadProjectFile(project, projectFile)) {
        ++g_opened;
        act(project);
    }
    return takenFromTeachersFolder(r);
}

// What the author chose with a dialog, outside the received folder.
QString chosen(const Received& r, const QString& name, const QByteArray& bytes) {
    const QString path = r.root.path() + QStringLiteral("/choisi/") + name;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, bytes);
    }
    return path;
}

// A copy a round makes is made anew the next round: removed from the
// received folder's sub, whichever of its two names the swapper left it at.
void removeCopy(const Received& r, const QString& sub, const QString& name) {
    for (const QString& at : {sub, sub + QStringLiteral(".link~")})
        if (QFileInfo(r.folder + u'/' + at).isDir() && !QFileInfo(r.folder + u'/' + at).isSymLink())
            QFile::remove(r.folder + u'/' + at + u'/' + name);
}

// The page of either module: its element files go into html/img.
QStringList makePresentationPageOnly(const Received& r, const QString& projectFile, const QColor&) {
    return actAfterOpening(r, projectFile, [](presentation::PresentationProject& project) {
        presentation::WebPageOptions options;
        options.elementsFolder = binPath(QStringLiteral("elements"));
        options.openPage = [](const QString&) {};
        presentation::CreateWebPage(project, QImage(), options);
    });
}

QStringList makeExercisePageOnly(const Received& r, const QString& projectFile, const QColor&) {
    exercise::ExerciseProject project;
    if (loadExercise(project, projectFile, false)) {
        ++g_opened;
        exercise::ExerciseWebPageOptions options;
        options.elementsFolder = binPath(QStringLiteral("elements"));
        options.openPage = [](const QString&) {};
        exercise::CreateExerciseWebPage(project, options);
    }
    return takenFromTeachersFolder(r);
}

// Media attached to the zone as its media file window attaches it.
QStringList attachMedia(const Received& r, const QString& projectFile, const QColor&) {
    removeCopy(r, QStringLiteral("media"), QStringLiteral("chant.mp3"));
    return actAfterOpening(r, projectFile, [&](presentation::PresentationProject& project) {
        media::AttachRequest request;
        request.mode = 1;
        request.chosen = chosen(r, QStringLiteral("chant.mp3"), "ID3 chant");
        request.workFolder = project.strFolderName;
        request.gate = &project.FileGate;
        media::AttachMedia(request, {});
    });
}

// The same through the media_attach driver, which attaches as the zone
// media command does: the received folder is held in place while the driver
// opens the project (it says "opened" and waits for a line), and keeps
// becoming a link to the teacher's folder from then on.
QStringList attachWithDriver(const Received& r, const QString& projectFile, const QColor&) {
    if (g_heldWhileOpening) g_heldWhileOpening->hold();
    // Each round attaches to the project as received: a zone whose media is
    // already the chosen file's name would attach nothing.
    static QString project;
    static QByteArray received;
    if (project != projectFile) {
        project = projectFile;
        received = fileBytes(projectFile);
    } else {
        writeBytes(projectFile, received);
    }
    QFile::remove(r.folder + QStringLiteral("/media/chant.mp3"));
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLUMO_STOP_AT"), QStringLiteral("opened"));
    driver.setProcessEnvironment(environment);
    driver.start(binPath(QStringLiteral("media_attach")),
                 {projectFile, QStringLiteral("0"), chosen(r, QStringLiteral("chant.mp3"), "ID3 chant")});
    QByteArray said;
    while (!said.contains("opened\n") && driver.waitForReadyRead(240000))
        said += driver.readAllStandardOutput();
    if (g_heldWhileOpening) g_heldWhileOpening->resume();
    driver.write("\n");
    driver.closeWriteChannel();
    const bool ended = driver.waitForFinished(240000);
    if (said.contains("opened\n") && ended && driver.exitStatus() == QProcess::NormalExit &&
        driver.exitCode() == 0)
        ++g_opened;
    return takenFromTeachersFolder(r);
}

// A reference picture chosen in the settings: copied into img, its work
// picture made there, the former one removed.
QStringList chooseReferencePicture(const Received& r, const QString& projectFile, const QColor&) {
    return actAfterOpening(r, projectFile, [&](presentation::PresentationProject& project) {
        presentation::ChooseReferencePicture(project,
                                             chosen(r, QStringLiteral("reference.png"), PngBytes(Qt::red)),
                                             presentation::ProjectIoServices{}, {});
    });
}

QStringList chooseBackgroundPicture(const Received& r, const QString& projectFile, const QColor&) {
    removeCopy(r, QStringLiteral("img"), QStringLiteral("fond.png"));
    return actAfterOpening(r, projectFile, [&](presentation::PresentationProject& project) {
        presentation::ChooseBackgroundPicture(project,
                                              chosen(r, QStringLiteral("fond.png"), PngBytes(Qt::blue)));
    });
}

// "OK" in the settings: the background copied anew from its source into
// img (the settings already saved, so nothing else is written).
QStringList applyParameters(const Received& r, const QString& projectFile, const QColor&) {
    removeCopy(r, QStringLiteral("img"), QStringLiteral("fond.png"));
    return actAfterOpening(r, projectFile, [](presentation::PresentationProject& project) {
        bool& saved = shell::appState().ParametersSaved;
        const bool before = std::exchange(saved, true);
        presentation::ApplyParameters(project, presentation::SnapshotParameters(project),
                                      project.LargeurBulle, project.ZoneTexte,
                                      presentation::ProjectIoServices{});
        saved = before;
    });
}

// A photo put in a zone's text: written into img as a PNG.
QStringList insertTextPicture(const Received& r, const QString& projectFile, const QColor&) {
    removeCopy(r, QStringLiteral("img"), QStringLiteral("image.png"));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPG");
    return actAfterOpening(r, projectFile, [&](presentation::PresentationProject& project) {
        presentation::InsertTextPicture(project, chosen(r, QStringLiteral("image.jpg"), jpeg));
    });
}

// A received presentation whose background is made from a picture of its
// own and whose zone names the teacher's picture beside the received folder.
QString writePresentationNamingHers(const Received& r) {
    writePresentation(r);
    writeBytes(r.root.path() + QStringLiteral("/notes.txt"), "ses notes");
    QDir().mkpath(r.folder + QStringLiteral("/sources"));
    writeBytes(r.folder + QStringLiteral("/sources/fond.png"), PngBytes(QColor::fromRgb(kBackgroundColour)));
    presentation::PresentationProject project;
    const QString file = r.folder + QStringLiteral("/cours.vpb");
    presentation::CT_Declarations::LoadProjectFile(project, file);
    project.OrigBackgroundImage = r.folder + QStringLiteral("/sources/fond.png");
    project.strBackgroundImage = QStringLiteral("fond.png");
    project.Zones[0].Picture = QStringLiteral("../Images/photo.png");
    presentation::CT_Declarations::WriteProjectFile(project, file);
    return file;
}

// The presentation opened and checked as the editor opens it ("Non" to
// every question): the copies it makes in img.
QStringList openPresentationCopying(const Received& r, const QString& projectFile, const QColor& colour) {
    for (const char* copy : {"/img/fond.png", "/img/photo.png"})
        QFile::remove(r.folder + QLatin1String(copy));
    shell::AppState& state = shell::appState();
    state.LastProjectFolder = r.folder;
    state.LastProjectFile = QStringLiteral("cours.vpb");
    presentation::PresentationProject project;
    if (presentation::CT_Declarations::LoadProjectFile(project, projectFile))
        presentation::VerifyProjectFiles(project, presentation::ProjectIoServices{});
    return filesShowing(r.folder + QStringLiteral("/img"), colour);
}

// A received clip queued for conversion (as "convert_queue add" and the
// media information window queue it), beside the teacher's own videos; the
// programs the converter starts read what they are handed, as ffmpeg does.
constexpr QRgb kClipColour = 0xff8c28b4;
int g_refused = 0; // rounds whose conversion was refused

QString writeQueuedClip(const Received& r) {
    writeBytes(r.folder + QStringLiteral("/media/film.mp4"), PngBytes(QColor::fromRgb(kClipColour)));
    QDir().mkpath(r.root.path() + QStringLiteral("/Vidéos"));
    for (const QString hers : {QStringLiteral("/Vidéos/perso.mp4"), QStringLiteral("/Vidéos/film.mp4")})
        writeBytes(r.root.path() + hers, PngBytes(kSecretColour));
    return {};
}

class ReadingRunner : public FakeRunner {
public:
    explicit ReadingRunner(QColor colour) : m_colour(colour) {}
    QStringList read; // what a program was handed that shows the colour
    std::unique_ptr<media::MediaProcess> start(const media::ProcessSpec& spec) override {
        for (QString argument : spec.arguments) {
            if (argument.startsWith(QLatin1String("file:"))) argument = argument.mid(5);
            if (argument.startsWith(u'/') && QFileInfo(argument).isFile() &&
                showsColour(fileBytes(argument), m_colour))
                read << spec.program + u' ' + argument;
        }
        return FakeRunner::start(spec);
    }

private:
    QColor m_colour;
};

// The clip queued, then the wait list run in automatic mode, as
// "convert_queue run" does, until its conversions have started or the
// request was refused.
QStringList convertQueued(const Received& r, const QString&, const QColor& colour) {
    const QString settings = r.root.path() + QStringLiteral("/Vellumo.ini");
    QFile::remove(settings);
    media::ConversionWaitList list(settings);
    if (!list.add(media::MakeConversionRequest(r.folder + QStringLiteral("/media/film.mp4"),
                                               {QStringLiteral("webm")})))
        return {QStringLiteral("not queued")};
    const auto runner = std::make_shared<ReadingRunner>(colour);
    media::ConverterEngine engine(list, runner);
    engine.setConversionMode(2);
    engine.NextQueueItem();
    QCoreApplication::processEvents();
    runner->ffmpeg.empty() ? ++g_refused : ++g_opened;
    engine.stop();
    return runner->read;
}

// The author's new choices for a received exercise, in its folder: each
// round opens the exercise and copies the choice into img or media, as its
// command does, while img or media keeps becoming a link to the teacher's
// folder. Whatever the timing, nothing lands in hers.
QString chosenIn(const Received& r, const QString& name) {
    const QString chosen = r.folder + QStringLiteral("/sources/") + name;
    if (!QFileInfo::exists(chosen)) {
        QDir().mkpath(r.folder + QStringLiteral("/sources"));
        writeBytes(chosen, name.endsWith(QLatin1String(".mp3"))
                               ? QByteArray("ID3 son choisi")
                               : PngBytes(QColor::fromRgb(kBackgroundColour)));
    }
    return chosen;
}

QStringList afterChoosing(const Received& r, const QString& projectFile,
                          const std::function<void(exercise::ExerciseProject&)>& choose) {
    exercise::ExerciseProject project;
    if (loadExercise(project, projectFile, false)) {
        ++g_opened;
        choose(project);
    }
    QStringList found = writtenInTeachersFolder(r);
    for (const QString& entry : found)
        QFile::remove(entry);
    return found;
}

QStringList takeReferencePicture(const Received& r, const QString& projectFile, const QColor&) {
    return afterChoosing(r, projectFile, [&](exercise::ExerciseProject& project) {
        exercise::TakeReferencePicture(project, chosenIn(r, QStringLiteral("vue.png")));
    });
}

QStringList importObjectPicture(const Received& r, const QString& projectFile, const QColor&) {
    return afterChoosing(r, projectFile, [&](exercise::ExerciseProject& project) {
        exercise::ImportObjectPicture(project, chosenIn(r, QStringLiteral("ballon.png")), {});
    });
}

QStringList attachSoundtrack(const Received& r, const QString& projectFile, const QColor&) {
    return afterChoosing(r, projectFile, [&](exercise::ExerciseProject& project) {
        exercise::AttachSoundtrack(project, chosenIn(r, QStringLiteral("pluie.mp3")), {});
    });
}

// A media object's file replaced by a new one of its name.
QStringList replaceMediaObject(const Received& r, const QString& projectFile, const QColor&) {
    return afterChoosing(r, projectFile, [&](exercise::ExerciseProject& project) {
        const QString chosen = chosenIn(r, QStringLiteral("Cloche.mp3"));
        for (int row = 0; row < project.MobileObjects.size(); ++row)
            if (project.MobileObjects[row].File == QLatin1String("Cloche.MP3"))
                exercise::ValidateMediaObject(project, row, QStringLiteral("cloche"), chosen);
    });
}

// The received exercise with a movable sound (its media folder made).
QString writeExerciseWithSound(const Received& r) {
    exercise::ExerciseProject project;
    vellumo::testing::ExerciseFixtureOptions options;
    options.media = true;
    LayOutExerciseFixture(project, r.folder, options);
    const QString file = r.folder + QStringLiteral("/exercice.vpd");
    shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileText(project));
    return file;
}

const QRgb kReference = qRgb(230, 240, 255), kTree = qRgb(40, 160, 40); // the exercise fixture's
const RaceCase kCases[] = {
    {"PresentationPageWorkPicture", false, QStringLiteral("img/IMG_0001.png"), kWorkColour,
     makePresentationPage},
    {"PresentationPageZonePicture", false, QStringLiteral("img/Zone A.png"), kZoneColour,
     makePresentationPage},
    {"CutoutEditorZonePicture", false, QStringLiteral("img/Zone A.png"), kZoneColour, openCutoutEditor,
     kQuickRounds},
    {"OutlineEditorPictureTraced", false, QStringLiteral("img/Zone A.png"), kZoneColour, traceZone,
     kQuickRounds},
    {"ExercisePageReferencePicture", true, QStringLiteral("img/carte.png"), kReference, makeExercisePage},
    {"ExercisePageObjectPicture", true, QStringLiteral("img/Arbre.png"), kTree, makeExercisePage},
    {"ExerciseEditorReferenceShown", true, QStringLiteral("img/carte.png"), kReference, showExerciseReference,
     kQuickRounds / 2},
    {"ExerciseOpeningBackgroundCopy", true, QStringLiteral("sources/fond.png"), kBackgroundColour,
     openExerciseCopying},
    {"PresentationBackup", false, QStringLiteral("img/Zone A.png"), kZoneColour, backUpPresentation},
    // The project file swapped with a link to a file of her home folder while
    // it is opened.
    {"ProjectFile",
     false,
     QStringLiteral("cours.vpb"),
     kBackgroundColour,
     openPresentationCopying,
     kRounds,
     {},
     writePresentationNamingHers,
     QStringLiteral("notes.txt")},
    // Folders swapped with a link to the teacher's folder after the opening.
    {"ReceivedFolder", false, QString(), 0, writeAfterOpening, kRounds, QStringLiteral("html")},
    {"BakFolder", false, QStringLiteral("bak"), 0, writeAfterOpening, kRounds, QStringLiteral("bak")},
    {"HtmlFolder", false, QStringLiteral("html"), 0, writeAfterOpening, kRounds, QStringLiteral("html")},
    {"ImgFolder", false, QStringLiteral("img"), 0, writeAfterOpening, kRounds, QStringLiteral("html")},
    {"MediaFolder", false, QStringLiteral("media"), 0, writeAfterOpening, kRounds, QStringLiteral("html")},
    // The exercise's copies of what its author chooses.
    {"ExerciseReferencePictureImg", true, QStringLiteral("img"), 0, takeReferencePicture, kRounds,
     QStringLiteral("img/vue.bmp")},
    {"ExerciseObjectPictureImg", true, QStringLiteral("img"), 0, importObjectPicture, kRounds,
     QStringLiteral("img/ballon.png")},
    {"ExerciseSoundtrackMedia", true, QStringLiteral("media"), 0, attachSoundtrack, kRounds,
     QStringLiteral("media/pluie.mp3")},
    {"ExerciseMediaObjectMedia", true, QStringLiteral("media"), 0, replaceMediaObject, kRounds,
     QStringLiteral("media/Cloche.MP3"), writeExerciseWithSound},
    // Folders swapped while the author's commands copy and make files in
    // them: every round opens the project and acts.
    {"PageElementFiles", false, QStringLiteral("html/img"), 0, makePresentationPageOnly, kRounds,
     QStringLiteral("html/img/ptrouge.gif")},
    {"ExercisePageElementFiles", true, QStringLiteral("html/img"), 0, makeExercisePageOnly, kRounds,
     QStringLiteral("html/img/ptrouge.gif")},
    {"MediaAttachCopy", false, QStringLiteral("media"), 0, attachMedia, kRounds,
     QStringLiteral("media/chant.mp3")},
    {"ParametersReferencePicture", false, QStringLiteral("img"), 0, chooseReferencePicture, kRounds,
     QStringLiteral("img/reference.bmp")},
    {"ParametersBackgroundPicture", false, QStringLiteral("img"), 0, chooseBackgroundPicture, kRounds,
     QStringLiteral("img/fond.png")},
    {"TextPicture", false, QStringLiteral("img"), 0, insertTextPicture, kQuickRounds,
     QStringLiteral("img/image.png")},
    {"ParametersAppliedBackground", false, QStringLiteral("img"), 0, applyParameters, kRounds,
     QStringLiteral("img/fond.png"), writePresentationNamingHers},
    // A queued clip, or its folder, swapped with a link to her videos
    // between the queueing and the run, even days later.
    {"QueuedConversion",
     false,
     QStringLiteral("media/film.mp4"),
     kClipColour,
     convertQueued,
     kQuickRounds,
     {},
     writeQueuedClip,
     QStringLiteral("Vidéos/perso.mp4"),
     true},
    {"QueuedConversionFolder",
     false,
     QStringLiteral("media"),
     kClipColour,
     convertQueued,
     kQuickRounds,
     {},
     writeQueuedClip,
     QStringLiteral("Vidéos"),
     true},
    // The received folder itself swapped while the media_attach driver
    // attaches a chosen sound.
    {"MediaAttachDriver", false, QString(), 0, attachWithDriver, kRounds, QStringLiteral("media/chant.mp3")},
};

class GateRace : public ::testing::TestWithParam<RaceCase> {
protected:
    // The page pictures are written by the encoder library, as the program does.
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
};

void PrintTo(const RaceCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

TEST_P(GateRace, PrivateBytesNeverReachWhatIsWritten) {
    const RaceCase& c = GetParam();
    ASSERT_TRUE(shell::EncoderLibraryState().loaded);
    shell::ScriptedMessages answers; // "Non" to every question
    shell::ScopedMessageService service(&answers);
    Received r;
    const QString projectFile = c.write ? c.write(r) : c.exercise ? writeExercise(r) : writePresentation(r);
    if (c.plain == 0) {
        // Undisturbed, the round writes in the received folder only.
        ASSERT_EQ(c.round(r, projectFile, {}), QStringList());
        ASSERT_TRUE(QFileInfo::exists(r.folder + u'/' + c.made)) << c.made.toStdString();
        FolderSwapper swapper(c.swapped.isEmpty() ? r.folder : r.folder + u'/' + c.swapped, r.teachers);
        ASSERT_TRUE(swapper.running());
        g_heldWhileOpening = c.swapped.isEmpty() ? &swapper : nullptr;
        QStringList written;
        g_opened = 0;
        for (int round = 0; round < c.rounds && written.isEmpty(); ++round)
            written = c.round(r, projectFile, {});
        g_heldWhileOpening = nullptr;
        EXPECT_TRUE(written.isEmpty()) << written.join(u'\n').toStdString();
        // Every round raced what it writes against the swaps.
        EXPECT_EQ(g_opened, c.rounds) << g_opened << " rounds opened the project";
        return;
    }
    const QString swapped = r.folder + u'/' + c.swapped;
    const bool folder = QFileInfo(swapped).isDir();
    const QByteArray plain = folder ? QByteArray() : fileBytes(swapped);
    ASSERT_TRUE(folder || !plain.isEmpty());
    // Undisturbed, the received picture is published, copied or
    // archived, and the private one is nowhere.
    ASSERT_NE(c.round(r, projectFile, QColor(c.plain)), QStringList()) << [&] {
        QStringList told;
        for (const shell::ScriptedMessages::Message& message : answers.messages)
            told << message.prompt;
        return told.join(u'\n').toStdString();
    }();
    ASSERT_EQ(c.round(r, projectFile, kSecretColour), QStringList());
    const QString target = c.linkTo.isEmpty() ? r.secret : r.root.path() + u'/' + c.linkTo;
    std::optional<Swapper> fileSwapper;
    std::optional<FolderSwapper> folderSwapper;
    if (folder)
        folderSwapper.emplace(swapped, target);
    else
        fileSwapper.emplace(swapped, plain, target);
    ASSERT_TRUE(folder ? folderSwapper->running() : fileSwapper->running());
    QStringList leaked;
    g_opened = g_refused = 0;
    for (int round = 0; round < c.rounds && leaked.isEmpty(); ++round)
        leaked = c.round(r, projectFile, kSecretColour);
    EXPECT_TRUE(leaked.isEmpty()) << leaked.join(u'\n').toStdString();
    if (c.bothCome) {
        EXPECT_GT(g_opened, 0);
        EXPECT_GT(g_refused, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, GateRace, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

namespace {

// The sound the author chooses is itself a file of the received folder that
// a second process keeps exchanging with a link to a file of hers (her
// private key, or her own sound, which passes a check of what a sound
// holds), while each round opens the project and takes the sound as its
// command does: whatever the timing, nothing of hers lands in media. Rounds
// must have been refused (the name led to her file when it was chosen, or
// elsewhere than the file held by the time of the copy), or the race was
// avoided rather than run.
const QByteArray kChosenSound = "ID3 son choisi";
const QByteArray kHers = "PRIVATE KEY";
const std::pair<const char*, QByteArray> kHerFiles[] = {
    {".ssh/id_rsa", "-----BEGIN OPENSSH " + kHers + "-----\nb3BlbnNzaC1rZXktdjE\n-----END OPENSSH " + kHers +
                        "-----\n"},
    {"Musique/journal.mp3", "ID3 son journal " + kHers},
};

struct ChosenRaceCase {
    const char* name;
    bool exercise;
    const char* chosen; // in the received folder's "sources"
    const char* copy;   // where a round's copy lands, in the received folder
    // One round: takes the chosen file as its command does.
    void (*take)(const QString& projectFile, const QString& chosen);
};

// A media object's "Valider" with a new file of its name, copied over the
// file the row names.
void takeForMediaObject(const QString& projectFile, const QString& chosen) {
    exercise::ExerciseProject project;
    if (!loadExercise(project, projectFile, false)) return;
    ++g_opened;
    for (int row = 0; row < project.MobileObjects.size(); ++row)
        if (project.MobileObjects[row].File == QLatin1String("Cloche.MP3"))
            exercise::ValidateMediaObject(project, row, QStringLiteral("cloche"), chosen);
}

void takeForSoundtrack(const QString& projectFile, const QString& chosen) {
    exercise::ExerciseProject project;
    if (!loadExercise(project, projectFile, false)) return;
    ++g_opened;
    exercise::AttachSoundtrack(project, chosen, {});
}

// The zone's media file window's attach.
void takeForZone(const QString& projectFile, const QString& chosen) {
    presentation::PresentationProject project;
    if (!presentation::CT_Declarations::LoadProjectFile(project, projectFile)) return;
    ++g_opened;
    media::AttachRequest request;
    request.mode = 1;
    request.chosen = chosen;
    request.workFolder = project.strFolderName;
    request.gate = &project.FileGate;
    media::AttachMedia(request, {});
}

const ChosenRaceCase kChosenRaces[] = {
    {"MediaObject", true, "Cloche.mp3", "media/Cloche.MP3", takeForMediaObject},
    {"Soundtrack", true, "pluie.mp3", "media/pluie.mp3", takeForSoundtrack},
    {"ZoneMedia", false, "chant.mp3", "media/chant.mp3", takeForZone},
};

class ChosenFileRace : public ::testing::TestWithParam<ChosenRaceCase> {};

void PrintTo(const ChosenRaceCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

TEST_P(ChosenFileRace, HerKeyNeverLandsInMedia) {
    const ChosenRaceCase& c = GetParam();
    // "Oui" to replacing the row's own file in media (the media object's
    // file of its name), "Non" to every other question.
    struct Answers : shell::ScriptedMessages {
        int showMessage(const QString& prompt, int buttons, int icon, const QString& title,
                        const QRect& caller) override {
            ScriptedMessages::showMessage(prompt, buttons, icon, title, caller);
            return prompt.startsWith(QStringLiteral("Le dossier media contient déjà un autre fichier nommé"))
                       ? shell::AnswerYes
                       : shell::AnswerNo;
        }
    } answers;
    shell::ScopedMessageService service(&answers);
    Received r;
    for (const auto& [hers, bytes] : kHerFiles) {
        const QString path = r.root.path() + u'/' + QLatin1String(hers);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()) && writeBytes(path, bytes));
    }
    const QString projectFile = c.exercise ? writeExerciseWithSound(r) : writePresentation(r);
    const QString chosen = r.folder + QStringLiteral("/sources/") + QLatin1String(c.chosen);
    const QString copy = r.folder + u'/' + QLatin1String(c.copy);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()) && writeBytes(chosen, kChosenSound));
    // Each round opens the project as received: what an earlier round chose
    // is recorded in a store of its own, which never makes the project hers.
    const auto take = [&] {
        QTemporaryDir store;
        vellumo::testing::StoreFolder scoped(store.path());
        c.take(projectFile, chosen);
    };
    // Undisturbed, the round copies the received sound.
    take();
    ASSERT_EQ(fileBytes(copy), kChosenSound) << c.copy;
    for (const auto& [hers, bytes] : kHerFiles) {
        SCOPED_TRACE(hers);
        Swapper swapper(chosen, kChosenSound, r.root.path() + u'/' + QLatin1String(hers));
        ASSERT_TRUE(swapper.running());
        int refused = 0;
        QByteArray landed;
        g_opened = 0;
        for (int round = 0; round < kRounds && !landed.contains(kHers); ++round) {
            QFile::remove(copy);
            take();
            landed = fileBytes(copy);
            if (landed != kChosenSound) ++refused;
        }
        EXPECT_FALSE(landed.contains(kHers)) << c.copy;
        EXPECT_EQ(g_opened, kRounds);
        EXPECT_GT(refused, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, ChosenFileRace, ::testing::ValuesIn(kChosenRaces),
                         [](const ::testing::TestParamInfo<ChosenRaceCase>& info) { return info.param.name; });
