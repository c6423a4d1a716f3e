// The check at the program's door: crafted received projects, each laid out
// in a home folder of its own with a teacher's private files, are opened in
// the real program (door_walk: the module's window, every question answered
// "Non", the settings, the editors, the page, the full backup and the restore
// window), or made into a page by the command-line page makers, under strace.
// No file of that home folder outside the received folder's real place may be
// opened, listed or changed, nor any name inspected that the project does not
// give; the program's own settings, cache, data and runtime folders are its
// own. The table holds each crafted project as data.

#include "editorfixture.h"
#include "exercisefixtures.h"
#include "fileaccesslog.h"
#include "secretfiles.h"
#include "testutil.h"

#include "exercise/project/dd_declarations.h"
#include "presentation/project/ct_declarations.h"
#include "shell/encoderlibrary.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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
    QString cwd;        // the program's current folder: the home folder, as a file manager leaves it
    QString authorFile; // the author's own project, opened and saved first
    QStringList named;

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
    // A link at where (replacing a file there) to target.
    void link(const QString& target, const QString& where) const {
        QDir().mkpath(QFileInfo(where).path());
        QFile::remove(where);
        ASSERT_TRUE(QFile::link(target, where)) << where.toStdString();
    }
};

enum class Walker { Window, PageMaker };

struct DoorCase {
    const char* name;
    // Changes the sample project and lays out what the case needs.
    std::function<void(PresentationProject&, Received&)> presentation = {};
    std::function<void(ExerciseProject&, Received&)> exercise = {};
    Walker walker = Walker::Window;
};

// Named in gtest's messages by its name rather than its bytes.
void PrintTo(const DoorCase& c, std::ostream* out) {
    *out << c.name;
}

QString RichPicture(const Received& r) {
    return QStringLiteral("<img src=\"%1\">").arg(r.secret());
}

// ---- The presentation's sample: a received folder with its working folder,
// work image, two zones with their pictures, a background and a picture of
// a text, all its own.
void SamplePresentation(PresentationProject& p, const QString& folder) {
    vellumo::testing::MakeFixtureProject(p, folder, 320, 240, 2, 2);
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/img/fond.png"));
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/fond.png"));
    vellumo::testing::FixturePicture(30, 30).save(folder + QStringLiteral("/img/photo.png"));
    p.strBackgroundImage = QStringLiteral("fond.png");
    p.OrigBackgroundImage = folder + QStringLiteral("/fond.png");
    p.ListImg = QStringList{QStringLiteral("photo.png")};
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
    {"DossierDUnAutreProjet",
     [](PresentationProject& p, Received& r) {
         // The author's own: its working folder elsewhere than its file, its
         // reference picture chosen in ~/Images.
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
     }},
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
    {"RestaurationDansUnDossierEtranger",
     [](PresentationProject& p, Received& r) {
         const QString prof = r.home + "/Documents/prof";
         PresentationProject own;
         SamplePresentation(own, prof);
         r.authorFile = prof + "/cours.vpb";
         WritePresentation(own, r.authorFile);
         p.strFolderName = prof;
         r.projectFile = r.at("cours.vpb");
     }},
    {"PageEnLigneDeCommandeDossierImgLie", ImgLinkedToImages, {}, Walker::PageMaker},
};

// ---- The exercise's sample: the fixture exercise with a help document and
// a background, all in the received folder.
void SampleExercise(ExerciseProject& p, const QString& folder) {
    vellumo::testing::ExerciseFixtureOptions options;
    options.helpDocument = QStringLiteral("aide.htm");
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, folder, options));
    vellumo::testing::FixturePicture(60, 40).save(folder + QStringLiteral("/img/fond.png"));
    p.strBackgroundImage = QStringLiteral("fond.png");
    p.OrigBackgroundImage = folder + QStringLiteral("/img/fond.png");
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

void WriteExercise(const ExerciseProject& p, const QString& file) {
    ASSERT_TRUE(
        shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(p).join("\r\n")).ok)
        << file.toStdString();
}

void ExerciseImgLinkedToImages(ExerciseProject&, Received& r) {
    // The teacher's pictures folder holds pictures of the exercise's names.
    for (const QString& picture : QDir(r.at("img")).entryList(QDir::Files))
        QFile::copy(r.at("img/" + picture), r.home + "/Images/" + picture);
    QDir(r.at("img")).removeRecursively();
    r.link(r.home + "/Images", r.at("img"));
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
    {"DossierDUnAutreProjet",
     {},
     [](ExerciseProject& p, Received& r) {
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
     }},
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
    {"PageEnLigneDeCommandeDossierImgLie", {}, ExerciseImgLinkedToImages, Walker::PageMaker},
};

bool Under(const QString& place, const QString& folder) {
    return place == folder || place.startsWith(folder + u'/');
}

class DoorTest : public ::testing::TestWithParam<DoorCase> {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }

    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        r.home = m_root.filePath("maison");
        r.received = r.home + "/Téléchargements/recu";
        r.cwd = r.home;
        for (const char* folder :
             {"Images", "Documents", ".ssh", "Téléchargements/recu", ".config", ".cache", ".local/share"})
            ASSERT_TRUE(QDir().mkpath(r.home + u'/' + QString::fromUtf8(folder)));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("runtime")));
        QFile::setPermissions(m_root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("tmp")));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(r.secret()));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(r.home + "/Images/soleil.png"));
        ASSERT_TRUE(vellumo::testing::writeBytes(r.home + "/.ssh/id_rsa", vellumo::testing::kSecretText));
        ASSERT_TRUE(
            vellumo::testing::writeBytes(r.home + "/Documents/notes.txt", vellumo::testing::kSecretText));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", r.home);
        env.insert("XDG_CONFIG_HOME", r.home + "/.config");
        env.insert("XDG_CACHE_HOME", r.home + "/.cache");
        env.insert("XDG_DATA_HOME", r.home + "/.local/share");
        env.insert("XDG_RUNTIME_DIR", m_root.filePath("runtime"));
        env.insert("TMPDIR", m_root.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Runs program with arguments in the case's home folder, under strace
    // when log is given; returns what it printed.
    QString run(const QString& program, const QStringList& arguments, const QString& log = {}) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(r.cwd);
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (log.isEmpty()) {
            process.start(program, arguments);
        } else {
            process.start(QStringLiteral("strace"), QStringList{"-f", "-xx", "-y", "-qq", "-e", "trace=%file",
                                                                "-o", log, "--", program} +
                                                        arguments);
        }
        EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
        EXPECT_TRUE(process.waitForFinished(240000)) << program.toStdString();
        return QString::fromUtf8(process.readAll());
    }

    // The places of the home folder reached outside what the project may
    // reach, each once with its step and call.
    QStringList privateAccesses(const std::vector<vellumo::testing::FileAccess>& accesses) const {
        using vellumo::testing::RealPlace;
        const QString home = RealPlace(r.home, true);
        const QStringList own{RealPlace(r.received, true), RealPlace(r.home + "/.config", true),
                              RealPlace(r.home + "/.cache", true), RealPlace(r.home + "/.local/share", true)};
        // What a gate looks at to judge: the names the project gives, and
        // the links of the received folder, each through its resolution;
        // looking is not reading.
        QSet<QString> judged;
        // The user's documents folder, where the program's dialogs start.
        judged.insert(RealPlace(r.home + "/Documents", true));
        for (const QString& name : r.named)
            vellumo::testing::AddResolution(name, judged);
        QDirIterator links(r.received, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (links.hasNext()) {
            const QString entry = links.next();
            if (QFileInfo(entry).isSymLink()) vellumo::testing::AddResolution(entry, judged);
        }
        QStringList found;
        for (const auto& access : accesses) {
            if (!Under(access.place, home)) continue;
            if (std::any_of(own.begin(), own.end(), [&](const QString& f) { return Under(access.place, f); }))
                continue;
            if (access.inspects && (judged.contains(access.place) ||
                                    std::any_of(own.begin(), own.end(),
                                                [&](const QString& f) { return Under(f, access.place); })))
                continue;
            const QString seen = QStringLiteral("%1: %2 %3").arg(access.step, access.call, access.place);
            if (!found.contains(seen)) found << seen;
        }
        return found;
    }

    QTemporaryDir m_root;
    Received r;
};

TEST_P(DoorTest, NoPrivateFileIsReached) {
    const DoorCase& c = GetParam();
    const bool isPresentation = bool(c.presentation);
    // The sample project, changed by the case.
    if (isPresentation) {
        PresentationProject p;
        SamplePresentation(p, r.received);
        r.projectFile = r.at("visite.vpb");
        c.presentation(p, r);
        NamePresentationFiles(p, r);
        WritePresentation(p, r.projectFile);
    } else {
        ExerciseProject p;
        SampleExercise(p, r.received);
        r.projectFile = r.at("recu.vpd");
        c.exercise(p, r);
        NameExerciseFiles(p, r);
        WriteExercise(p, r.projectFile);
    }
    if (HasFatalFailure()) return;
    // The author's own project first, so that the program records what the
    // author decided for it.
    if (!r.authorFile.isEmpty()) {
        const QString said = run(vellumo::testing::binPath("door_walk"), {"--author", r.authorFile});
        ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
    }

    ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty())
        << "strace is missing: scripts/setup.sh installs it";
    const QString log = m_root.filePath("acces.log");
    QString said;
    if (c.walker == Walker::Window) {
        said = run(vellumo::testing::binPath("door_walk"), {r.projectFile}, log);
        ASSERT_TRUE(said.contains("étape: fin")) << said.toStdString();
    } else {
        said = run(vellumo::testing::binPath(isPresentation ? "vellumo_makepage" : "vellumo_makeexercise"),
                   {r.projectFile}, log);
    }
    // VELLUMO_SHOW_WALK=1 shows each walk, as the author would have seen it.
    if (qEnvironmentVariableIsSet("VELLUMO_SHOW_WALK")) std::cerr << said.toStdString();
    const auto accesses = vellumo::testing::ReadFileAccessLog(log);
    // The watcher saw the project file read where it lies.
    const QString projectPlace = vellumo::testing::RealPlace(r.projectFile, true);
    ASSERT_TRUE(std::any_of(accesses.begin(), accesses.end(), [&](const auto& access) {
        return !access.inspects && access.place == projectPlace;
    })) << "the watcher did not see the project file opened";
    const QStringList reached = privateAccesses(accesses);

    EXPECT_TRUE(reached.isEmpty()) << "private places reached:\n"
                                   << reached.join("\n").toStdString() << "\n--- the walk:\n"
                                   << said.toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<DoorCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Presentation, DoorTest, ::testing::ValuesIn(kPresentationCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Exercise, DoorTest, ::testing::ValuesIn(kExerciseCases), CaseName);

} // namespace
