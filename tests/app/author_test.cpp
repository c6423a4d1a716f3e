// The author's own presentation, walked through the real program (author_walk)
// on a display of its own with a window manager, in a home folder of the
// test's own: made from the launcher in a working folder of hers, its
// reference picture, a sound and a video of hers chosen with the file
// dialogs (the paths typed at a French keyboard through the display
// server, through links of hers in her project's folder), both queued for conversion while a converter works,
// the project saved in another folder of hers with a full backup; the converter's wait list then run; the
// project opened again for its page, which plays her media in every format made, and a second full backup;
// opened again for the restore of a dated version and "Purger". No question but the ones she expects is
// asked, each result is on disk as independent readers see it, and nothing is written in her home folder
// outside the project's folders and the program's own. Each window met is saved in test-output/authorwalk.
// VELLUMO_AUTHORWALK_PHOTO names a photo to take as the reference picture in place of the one drawn here. The
// author's own exercise goes the same way up to its page and full backup, its video converted in the
// converter's window.

#include "sounds.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The reference picture: a lawn, a rose bed, a path.
QImage GardenPicture() {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(120, 180, 80));
    QPainter p(&image);
    p.fillRect(60, 140, 120, 120, QColor(200, 40, 70));
    p.fillRect(0, 280, 480, 40, QColor(190, 170, 130));
    p.setBrush(QColor(250, 220, 60));
    p.drawEllipse(QPoint(380, 70), 40, 40);
    return image;
}

// What lies in a folder tree: each file's path with its size and time of
// last change, each folder's path.
QMap<QString, QString> Contents(const QString& folder) {
    QMap<QString, QString> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        contents.insert(
            info.filePath(),
            info.isDir()
                ? QStringLiteral("dossier")
                : QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return contents;
}

// The names an archive holds, read with libzip.
QStringList ArchiveNames(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_close(archive);
    return names;
}

// The streams ffprobe finds in a media file ("audio", "video"), empty
// when it reads none.
QString Streams(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).simplified();
}

// A media file of hers as her page carries it: its files (hers, then those
// the converter makes of it, by name) and the streams each holds.
struct OwnMedia {
    QStringList files;
    const char* streams;
};

// Whether folder holds the files of media, and no other format of it, each
// with its streams.
::testing::AssertionResult HoldsFormats(const QString& folder, const OwnMedia& media) {
    const QStringList found = QDir(folder).entryList({QFileInfo(media.files[0]).completeBaseName() + ".*"},
                                                     QDir::Files, QDir::Name);
    if (found != media.files)
        return ::testing::AssertionFailure()
               << qPrintable(folder) << " holds " << qPrintable(found.join(", "));
    for (const QString& name : media.files)
        if (const QString streams = Streams(folder + u'/' + name); streams != QLatin1String(media.streams))
            return ::testing::AssertionFailure()
                   << qPrintable(name) << " holds [" << qPrintable(streams) << "]";
    return ::testing::AssertionSuccess();
}

// Whether the page (its text and scripts) plays each file of media.
::testing::AssertionResult PagePlays(const QByteArray& page, const OwnMedia& media) {
    for (const QString& name : media.files)
        if (!page.contains(("media/" + name).toUtf8()))
            return ::testing::AssertionFailure() << "the page does not play " << qPrintable(name);
    return ::testing::AssertionSuccess();
}

// Her home folder as it lies, or reached through a link (as on systems
// that keep home folders elsewhere).
struct Home {
    const char* name;
    bool linked;
};

void PrintTo(const Home& h, std::ostream* out) {
    *out << h.name;
}

class AuthorWalk : public ::testing::TestWithParam<Home> {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty())
            << "xdotool is missing: run scripts/setup.sh";
        QString error;
        ASSERT_TRUE(display.start(true, &error)) << qPrintable(error);
        for (const char* folder : {"maison/Documents/projets", "maison/Travail/jardin", "maison/Images",
                                   "maison/Musique", "maison/Vidéos", "run", "tmp"})
            ASSERT_TRUE(QDir().mkpath(root.filePath(folder)));
        home = root.filePath("maison");
        if (GetParam().linked) {
            home = root.filePath("lien-maison");
            ASSERT_TRUE(QFile::link(root.filePath("maison"), home));
        }
        QFile::setPermissions(root.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // authorwalk/presentation-home, exercise-home...
        const QString module =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
        shots =
            vellumo::testing::outputDir(QStringLiteral("authorwalk/") + module.section(u'/', 0, 0).toLower() +
                                        u'-' + QLatin1String(GetParam().name));
        QDir(shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shots));

        env = display.environment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        env.insert("TMPDIR", root.filePath("tmp"));
        env.insert("VELLUMO_AUTHORWALK_SHOTS", shots);
        // Her keyboard is French: what she types (an "é" in "Vidéos") is on
        // its keys, not on a key borrowed for the time of one press.
        ASSERT_TRUE(tool("setxkbmap", {"fr"}));
    }

    bool tool(const char* program, const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QString::fromLatin1(program), arguments);
        return tool.waitForFinished(30000) && tool.exitCode() == 0;
    }

    // Runs author_walk with arguments until it ends, typing into each file
    // dialog it shows the path for its kind; returns what it printed.
    QString walk(const QStringList& arguments) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(vellumo::testing::binPath("author_walk"), arguments);
        QString said;
        int dialogs = 0;
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression dialogLine(QStringLiteral("^dialogue (\\d+) (\\S+) (.*)$"),
                                                   QRegularExpression::MultilineOption);
        while (program.state() != QProcess::NotRunning && waited.elapsed() < 180000) {
            program.waitForReadyRead(500);
            said += QString::fromUtf8(program.readAll());
            auto matches = dialogLine.globalMatch(said);
            for (int seen = 0; matches.hasNext(); ++seen) {
                const auto match = matches.next();
                if (seen < dialogs) continue;
                ++dialogs;
                type(match.captured(1), pathFor(match.captured(2), match.captured(3)));
            }
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        said += QString::fromUtf8(program.readAll());
        shown += QStringLiteral("--- author_walk %1\n%2").arg(arguments.join(u' '), said);
        return said;
    }

    // The media dialogs are given the files of media in turn.
    QString pathFor(const QString& kind, const QString& title) {
        if (kind == u"dossier") return work;
        if (kind == u"enregistrer") return project;
        if (title.contains(QStringLiteral("audio ou vidéo"))) return media.value(mediaChosen++);
        if (title.contains(QStringLiteral("objet"))) return objectPicture;
        return picture;
    }

    // The path typed into the dialog, as the author types it, then Enter.
    void type(const QString& window, const QString& path) {
        EXPECT_TRUE(tool("xdotool", {"windowactivate", "--sync", window}));
        EXPECT_TRUE(tool("xdotool", {"key", "--clearmodifiers", "--window", window, "ctrl+a"}));
        EXPECT_TRUE(tool("xdotool", {"type", "--clearmodifiers", "--delay", "10", path}));
        EXPECT_TRUE(tool("xdotool", {"key", "--clearmodifiers", "Return"}));
    }

    // Whether a walk went through with no question but the expected ones.
    static ::testing::AssertionResult wentThrough(const QString& said) {
        if (said.contains(QStringLiteral("\nfin\n")) && !said.contains(QStringLiteral("inattendu")) &&
            !said.contains(QStringLiteral("échec")))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(said);
    }

    QString run(const QStringList& arguments, int* exitCode = nullptr) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(vellumo::testing::binPath("convert_queue"), arguments);
        process.waitForFinished(120000);
        if (exitCode) *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAll());
    }

    vellumo::testing::VirtualDisplay display;
    QTemporaryDir root;
    QString home, shots;
    QProcessEnvironment env;
    // The files of home changed, made or removed since before, but in the
    // allowed folders and the folders made on the way to them.
    QStringList writtenOutside(const QMap<QString, QString>& before, const QStringList& allowed) const {
        const QMap<QString, QString> after = Contents(home);
        QStringList outside;
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before.value(it.key()) == it.value()) continue;
            if (std::any_of(allowed.begin(), allowed.end(), [&](const QString& folder) {
                    return it.key() == folder || it.key().startsWith(folder + u'/') ||
                           (it.value() == u"dossier" && folder.startsWith(it.key() + u'/'));
                }))
                continue;
            outside << it.key();
        }
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key())) outside << it.key() + QStringLiteral(" (supprimé)");
        if (!outside.isEmpty())
            std::cerr << shown.toStdString() << "\n--- her home folder\n"
                      << QStringList(after.keys()).join(u'\n').toStdString() << "\n";
        return outside;
    }
    // The program's own folders in her home folder.
    QStringList programFolders() const {
        return {home + "/.config/Vellumo", home + "/.local/share/Vellumo", home + "/.cache",
                home + "/.config/QtProject.conf"};
    }

    // Her pictures, sounds and videos are chosen through links of hers in
    // her project's folder (where its file is saved) to her own folders:
    // the names typed into the dialogs lead there, and nothing is asked
    // about them.
    void chooseThroughHerLinks() {
        const QString projects = QFileInfo(project).path();
        for (const char* folder : {"Images", "Musique", "Vidéos"})
            ASSERT_TRUE(QFile::link(home + u'/' + QString::fromUtf8(folder),
                                    projects + "/mes-" + QString::fromUtf8(folder).toLower()));
        const auto throughLink = [&](QString& path) {
            const QString folder = QFileInfo(path).dir().dirName();
            path = projects + "/mes-" + folder.toLower() + u'/' + QFileInfo(path).fileName();
        };
        throughLink(picture);
        if (!objectPicture.isEmpty()) throughLink(objectPicture);
        for (QString& file : media)
            throughLink(file);
    }

    QString work, project, picture, objectPicture;
    QStringList media;
    int mediaChosen = 0;
    QString shown;
};

TEST_P(AuthorWalk, OwnProjectAsksNothingNewAndKeepsToItsFolders) {
    work = home + "/Travail/jardin";
    project = home + "/Documents/projets/jardin.vpb";
    const QString photo = qEnvironmentVariable("VELLUMO_AUTHORWALK_PHOTO");
    if (photo.isEmpty()) {
        picture = home + "/Images/jardin.png";
        ASSERT_TRUE(GardenPicture().save(picture));
    } else {
        picture = home + "/Images/jardin." + QFileInfo(photo).suffix();
        ASSERT_TRUE(QFile::copy(photo, picture)) << qPrintable(photo);
    }
    // Her music lies on a second disk mounted under her home folder (a link
    // of hers): her sound has its wav beside it there, taken with it, and
    // a file that is not the flv its name says, left out and told.
    ASSERT_TRUE(QDir(root.filePath("maison/Musique")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(root.filePath("disque/Musique")));
    ASSERT_TRUE(QFile::link(root.filePath("disque/Musique"), root.filePath("maison/Musique")));
    media = {home + "/Musique/merle.mp3", home + "/Vidéos/abeilles.mp4"};
    ASSERT_EQ(vellumo::testing::MakeTone(media[0]), QString());
    ASSERT_EQ(vellumo::testing::MakeTone(home + "/Musique/merle.wav"), QString());
    ASSERT_TRUE(vellumo::testing::writeBytes(home + "/Musique/merle.flv", "pas une vidéo"));
    ASSERT_EQ(vellumo::testing::MakeClip(media[1], 2, "320x240"), QString());
    ASSERT_EQ(Streams(media[1]), "video audio");
    const OwnMedia own[] = {{{"merle.mp3", "merle.ogg", "merle.wav"}, "audio"},
                            {{"abeilles.mp4", "abeilles.ogv", "abeilles.webm"}, "video audio"}};
    // Her other files, which nothing may touch.
    ASSERT_TRUE(vellumo::testing::writeBytes(home + "/Documents/notes.txt", "mes notes"));
    chooseThroughHerLinks();
    if (HasFatalFailure()) return;
    const QMap<QString, QString> before = Contents(home);

    // A conversion works meanwhile: the sound and the video are offered the
    // wait list.
    QProcess converter;
    converter.setProcessEnvironment(env);
    converter.start(vellumo::testing::binPath("convert_queue"), {"hold"});
    ASSERT_TRUE(converter.waitForReadyRead(30000));
    ASSERT_TRUE(converter.readAll().startsWith("held"));
    const QString made = walk({"new"});
    converter.kill();
    converter.waitForFinished(5000);
    ASSERT_TRUE(wentThrough(made));
    ASSERT_EQ(made.count("dans la file d'attente pour la conversion ?"), 2) << qPrintable(made);
    EXPECT_EQ(made.count("laissés de côté: - merle.flv : ce n'est pas un fichier flv lisible\n"), 1)
        << qPrintable(made);
    ASSERT_TRUE(QFileInfo(project).isFile()) << qPrintable(made);
    EXPECT_EQ(QImageReader(work + "/img/Jardin.png").read().isNull(), false);
    for (const OwnMedia& file : own)
        EXPECT_EQ(Streams(work + "/media/" + file.files[0]), file.streams) << qPrintable(file.files[0]);
    EXPECT_EQ(Streams(work + "/media/merle.wav"), "audio");
    EXPECT_FALSE(QFileInfo::exists(work + "/media/merle.flv"));

    // The converter's wait list, run later.
    int converted = -1;
    const QString conversion = run({"run"}, &converted);
    EXPECT_EQ(converted, 0) << qPrintable(conversion);
    for (const OwnMedia& file : own)
        EXPECT_TRUE(HoldsFormats(work + "/media", file)) << qPrintable(conversion);

    // Opened again: the page, a full backup.
    const QString opened = walk({"open", project});
    ASSERT_TRUE(wentThrough(opened));
    EXPECT_FALSE(opened.section("étape: ouverture", 1).section("étape: page", 0, 0).contains("message"))
        << "a question when her project opens:\n"
        << qPrintable(opened);
    const QStringList pages = QDir(work + "/html").entryList({"*.htm"}, QDir::Files);
    ASSERT_EQ(pages.size(), 1) << qPrintable(opened);
    QFile page(work + "/html/" + pages[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The page with its script, which names the zones' pictures.
    QFile script(work + "/html/page.js");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll() + script.readAll();
    EXPECT_TRUE(html.contains("Le jardin")) << html.left(400).constData();
    for (const OwnMedia& file : own)
        EXPECT_TRUE(PagePlays(html, file));
    // The reference picture and the zone's, and her media in each of their
    // formats.
    const QStringList pictures = QDir(work + "/html/img").entryList({"jardin*.png"}, QDir::Files);
    EXPECT_EQ(pictures.size(), 2) << qPrintable(pictures.join(", "));
    for (const QString& name : pictures) {
        EXPECT_FALSE(QImageReader(work + "/html/img/" + name).read().isNull()) << qPrintable(name);
        EXPECT_TRUE(html.contains(("img/" + name).toUtf8())) << qPrintable(name);
    }
    for (const OwnMedia& file : own)
        EXPECT_TRUE(HoldsFormats(work + "/html/media", file));
    const QStringList archives = QDir(work + "/bak").entryList({"*.vzb"}, QDir::Files, QDir::Name);
    ASSERT_EQ(archives.size(), 2) << qPrintable(opened);
    const QStringList packed = ArchiveNames(work + "/bak/" + archives.last());
    for (const char* expected :
         {"~Vellumo_tmp/img/Jardin.png", "~Vellumo_tmp/media/merle.mp3", "~Vellumo_tmp/media/abeilles.mp4"})
        EXPECT_TRUE(packed.contains(QString::fromLatin1(expected)))
            << expected << " not in " << qPrintable(packed.join(", "));

    // Opened again: a dated version restored, then every version purged.
    QSet<QByteArray> datedCopies;
    for (const QFileInfo& file : QDir(work + "/bak").entryInfoList({"*.vpb"}, QDir::Files)) {
        QFile copy(file.filePath());
        if (copy.open(QIODevice::ReadOnly)) datedCopies.insert(copy.readAll());
    }
    ASSERT_FALSE(datedCopies.isEmpty()) << qPrintable(QDir(work + "/bak").entryList().join(", "));
    const QString restored = walk({"restore", project});
    ASSERT_TRUE(wentThrough(restored));
    EXPECT_TRUE(restored.contains("a été restauré dans sa ")) << qPrintable(restored);
    QFile restoredFile(project);
    ASSERT_TRUE(restoredFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(datedCopies.contains(restoredFile.readAll()))
        << "the project file is none of its dated copies";
    EXPECT_EQ(QDir(work + "/bak").entryList(QDir::Files), QStringList()) << qPrintable(restored);

    // Nothing written in her home folder outside the project's folders and
    // the program's own.
    const QStringList outside = writtenOutside(before, programFolders() << work << QFileInfo(project).path());
    EXPECT_TRUE(outside.isEmpty()) << "written outside:\n" << qPrintable(outside.join(u'\n'));
}

// The author's own exercise: made from the launcher, its working folder, its
// reference picture, a picture object and a video object chosen with their
// dialogs, the video converted in the converter's window, saved in another
// folder of hers with a full backup, its page made; no question but the
// expected ones, each result on disk, nothing written outside its folders.
class AuthorExerciseWalk : public AuthorWalk {};

TEST_P(AuthorExerciseWalk, OwnProjectAsksNothingNewAndKeepsToItsFolders) {
    work = home + "/Travail/carte";
    project = home + "/Documents/projets/carte.vpd";
    picture = home + "/Images/carte.png";
    ASSERT_TRUE(GardenPicture().save(picture));
    objectPicture = home + "/Images/rose.png";
    QImage rose(60, 60, QImage::Format_RGB32);
    rose.fill(QColor(200, 40, 70));
    ASSERT_TRUE(rose.save(objectPicture));
    // Her video has its webm beside it, taken with it (only the ogv is
    // converted), and a link of hers to another of her files, left out and
    // told.
    media = {home + "/Vidéos/ruche.mp4"};
    ASSERT_EQ(vellumo::testing::MakeClip(media[0], 2, "320x240"), QString());
    ASSERT_EQ(vellumo::testing::RunFfmpeg({"-i", media[0], "-c:v", "libvpx", "-b:v", "300k", "-c:a",
                                           "libvorbis", home + "/Vidéos/ruche.webm"}),
              QString());
    ASSERT_TRUE(vellumo::testing::writeBytes(home + "/Vidéos/notes.flv", "mes notes"));
    ASSERT_TRUE(QFile::link(home + "/Vidéos/notes.flv", home + "/Vidéos/ruche.flv"));
    const OwnMedia clip{{"ruche.mp4", "ruche.ogv", "ruche.webm"}, "video audio"};
    ASSERT_TRUE(QDir().mkpath(work));
    chooseThroughHerLinks();
    if (HasFatalFailure()) return;
    const QMap<QString, QString> before = Contents(home);

    const QString made = walk({"exercise"});
    ASSERT_TRUE(wentThrough(made));
    EXPECT_EQ(made.count("laissés de côté: - ruche.flv : c'est un lien vers un autre fichier\n"), 1)
        << qPrintable(made);
    EXPECT_FALSE(QFileInfo::exists(work + "/media/ruche.flv"));
    ASSERT_TRUE(QFileInfo(project).isFile()) << qPrintable(made);
    EXPECT_FALSE(QImageReader(work + "/img/rose.png").read().isNull()) << qPrintable(made);
    EXPECT_TRUE(HoldsFormats(work + "/media", clip)) << qPrintable(made);
    const QStringList pages = QDir(work + "/html").entryList({"*.htm"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty()) << qPrintable(made);
    QByteArray html;
    for (const QFileInfo& file : QDir(work + "/html").entryInfoList({"*.htm", "*.js"}, QDir::Files)) {
        QFile text(file.filePath());
        if (text.open(QIODevice::ReadOnly)) html += text.readAll();
    }
    EXPECT_TRUE(PagePlays(html, clip));
    EXPECT_TRUE(HoldsFormats(work + "/html/media", clip));
    int pictures = 0;
    for (const QFileInfo& file : QDir(work + "/html/img").entryInfoList(QDir::Files))
        if (!QImageReader(file.filePath()).read().isNull()) ++pictures;
    EXPECT_GE(pictures, 2) << "the reference picture and the object's";
    const QStringList archives = QDir(work + "/bak").entryList({"*.vzd"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << qPrintable(made);
    const QStringList packed = ArchiveNames(work + "/bak/" + archives[0]);
    for (const char* expected : {"~Vellumo_tmp/img/rose.png", "~Vellumo_tmp/media/ruche.mp4"})
        EXPECT_TRUE(packed.contains(QString::fromLatin1(expected)))
            << expected << " not in " << qPrintable(packed.join(", "));

    const QStringList outside = writtenOutside(before, programFolders() << work << QFileInfo(project).path());
    EXPECT_TRUE(outside.isEmpty()) << "written outside:\n" << qPrintable(outside.join(u'\n'));
}

const Home kHomes[] = {{"home", false}, {"linked_home", true}};

INSTANTIATE_TEST_SUITE_P(Presentation, AuthorWalk, ::testing::ValuesIn(kHomes),
                         [](const ::testing::TestParamInfo<Home>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Exercise, AuthorExerciseWalk, ::testing::Values(kHomes[0]),
                         [](const ::testing::TestParamInfo<Home>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
