// The page generation end to end on a working folder made here: a project
// file, the work picture, zone pictures with transparency, a background
// picture, a picture used in a text and a sound with one variant made by
// ffmpeg. The written files are read back with Qt's own readers.

#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"

#include "damagedpictures.h"
#include "noisepicture.h"
#include "platform/filewrite.h"
#include "secretfiles.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/pictures.h"
#include "sounds.h"
#include "testutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using namespace vellumo;
using namespace vellumo::presentation;
using shell::ScriptedMessages;

namespace {

const QString kWorkImage = QStringLiteral("Plan du Château.png");
const QString kPng = QStringLiteral("plan_du_chateau.png");
const QString kPage = QStringLiteral("visite_guidee");
const QSize kSize(64, 48);
const QString kPlayerPictures[] = {
    "controls-wmp-bg.png", "background.png",        "bigplay.png",      "bigplay.svg",      "controls.png",
    "controls.svg",        "controls-playlist.png", "controls-ted.png", "controls-wmp.png", "loading.gif"};

QString elementsFolder() {
    return vellumo::testing::binPath(QStringLiteral("elements"));
}

// The work picture: pure black (the transparency key) in a band on the left,
// colours elsewhere.
QImage workPicture() {
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 8 ? qRgb(0, 0, 0) : qRgb(40 + x, 100 + y, 200));
    return image;
}

// A zone picture: the zone in colour, the rest transparent.
QImage zonePicture(QRgb colour) {
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(10, 10, 20, 15), QColor::fromRgb(colour));
    return image;
}

struct Fixture {
    QTemporaryDir dir;
    QString work;
    QString projectFile;

    Fixture() {
        work = dir.path() + QStringLiteral("/Mes Pages");
        QDir().mkpath(work + "/img");
        QDir().mkpath(work + "/media");
        workPicture().save(work + "/img/" + kWorkImage);
        zonePicture(qRgb(200, 30, 30)).save(work + "/img/Zone Tour.png");
        zonePicture(qRgb(30, 30, 200)).save(work + "/img/Zone Porte.png");
        QImage background(16, 16, QImage::Format_RGB32);
        background.fill(qRgb(40, 80, 200));
        background.save(work + "/img/Fond Bleu.JPG", "jpg");
        background.save(work + "/img/Photo 1.png");
        vellumo::testing::MakeTone(work + "/media/Son Clip.MP3", 0.1);
        vellumo::testing::MakeTone(work + "/media/Son Clip.ogg", 0.1);
        vellumo::testing::MakeTone(work + "/media/Autre.mp3", 0.1); // in the folder, used by no zone

        PresentationProject project;
        CT_Declarations::ResetProject(project);
        project.strFolderName = work;
        project.OrigImageFile = dir.path() + "/photos/Plan du Château.png";
        project.PageWeb = work + "/Visite Guidée.htm";
        project.strTitre = "Visite";
        project.strContent = "Visite du château";
        project.strAffiche = "Visite du château";
        project.ImageFile = kWorkImage;
        project.ValLargeur = "0"; // a zero width takes the measured size, height included
        project.ValHauteur = "999";
        project.strBackgroundImage = "Fond Bleu.JPG";
        project.Zones.append({"La Tour", "10,10,29,10,29,24,10,24,10,10", "Zone Tour.png",
                              R"({\rtf1\ansi Une {\b tour} ronde.\par})", "Son Clip.MP3"});
        project.Zones.append({"La Porte", "40,30,50,30,50,40,40,30", "Zone Porte.png", "", ""});
        project.Points.append({"Puits", "30", "20", ""});
        project.Points.append({"Arbre", "50", "12", R"({\rtf1\ansi Un ch\'eane.\par})"});
        project.ListImg << "Photo 1.png";
        projectFile = work + "/Visite.vpb";
        CT_Declarations::WriteProjectFile(project, projectFile);
    }

    QString html() const { return work + "/html"; }

    // Every file under html, relative path to content.
    std::map<QString, QByteArray> tree() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(html(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files[QDir(html()).relativeFilePath(path)] = file.readAll();
        }
        return files;
    }
    QStringList listing() const {
        QStringList names;
        for (const auto& [name, bytes] : tree())
            names << name;
        return names;
    }
};

// The names every page has, then those of the player pictures the elements
// folder holds.
QStringList expectedListing(bool withMedia, const QStringList& extra) {
    QStringList names = {"jquery_min.js", "wz_tooltip.js", "img/ptrouge.gif", "img/trans.gif",
                         "img/trans.png"};
    if (withMedia) {
        names << "mediaelement.js"
              << "mediaelement.css"
              << "mediaelement-fr.js";
        for (const QString& picture : kPlayerPictures)
            if (QFile::exists(elementsFolder() + "/" + picture)) names << "img/" + picture;
    }
    names << extra;
    names.sort();
    return names;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class CreateWebPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        ASSERT_TRUE(shell::EncoderLibraryState().loaded) << qPrintable(shell::EncoderLibraryState().error);
        ASSERT_TRUE(QFile::exists(elementsFolder() + "/bigplay.png")) << "the elements folder is not built";
        ASSERT_TRUE(QFile::exists(f.work + "/media/Son Clip.ogg")) << "ffmpeg made no sound";
        ASSERT_TRUE(CT_Declarations::LoadProjectFile(project, f.projectFile));
        project.setEditorView(&view);
    }

    WebPageResult run(std::deque<int> answers) {
        script.answers = std::move(answers);
        script.messages.clear();
        shell::ScopedMessageService use(&script);
        const QImage work = shell::LoadImageGdiPlus(f.work + "/img/" + kWorkImage, false).value_or(QImage());
        WebPageOptions options;
        options.elementsFolder = elementsFolder();
        options.openPage = [this](const QString& path) { opened << path; };
        return CreateWebPage(project, work, options);
    }

    QStringList prompts() const {
        QStringList list;
        for (const auto& message : script.messages)
            list << message.prompt;
        return list;
    }

    // The editor's side: its layout, refresh and settings-check hooks.
    struct EditorView : PresentationEditorView {
        QStringList calls;
        void clearEditorView() override { calls << "clear"; }
        void refreshEditor() override { calls << "refresh"; }
        QRect editorFrame() const override { return {}; }
        void layoutEditor() override { calls << "layout"; }
        void pageConditionsChecked(int missing) override { calls << QString::number(missing); }
    };

    Fixture f;
    PresentationProject project;
    EditorView view;
    ScriptedMessages script;
    QStringList opened;
};

const QString kPointsQuestion = QStringLiteral("Souhaitez-vous intégrer les points dans l'image ?");

} // namespace

TEST_F(CreateWebPageTest, WritesTheWholePageFolder) {
    const WebPageResult result = run({shell::AnswerNo, shell::AnswerNo});

    ASSERT_EQ(result.outcome, WebPageResult::Outcome::Written) << qPrintable(result.message);
    const QString page = f.html() + "/" + kPage + ".htm";
    EXPECT_EQ(result.pagePath, page);
    EXPECT_EQ(prompts(), QStringList({kPointsQuestion, "La page Web " + page +
                                                           " a été créée.\rVoulez-vous lancer le navigateur "
                                                           "pour voir la page ?"}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(view.calls, QStringList({"layout", "refresh", "-1"}));
    EXPECT_EQ(project.ValLargeur, "64");
    EXPECT_EQ(project.ValHauteur, "48");

    // Safe names, only the variants that exist, nothing of the unused sound.
    EXPECT_EQ(f.listing(),
              expectedListing(true, {kPage + ".htm", kPage + ".js", "img/fond_bleu.jpg", "img/zone_tour.png",
                                     "img/zone_porte.png", "img/Photo 1.png", "img/" + kPng,
                                     "media/son_clip.mp3", "media/son_clip.ogg"}));
    EXPECT_EQ(fileBytes(f.html() + "/img/zone_tour.png"), fileBytes(f.work + "/img/Zone Tour.png"));
    EXPECT_EQ(fileBytes(f.html() + "/media/son_clip.mp3"), fileBytes(f.work + "/media/Son Clip.MP3"));

    // Every picture and medium the page names is in the folder.
    const QString text = QString::fromLatin1(fileBytes(page));
    EXPECT_TRUE(text.endsWith("\r\n"));
    const QRegularExpression reference(QStringLiteral(R"((?:img|media)/[^"'\s)&<>]+)"));
    int references = 0;
    for (const auto& match : reference.globalMatch(text)) {
        ++references;
        EXPECT_TRUE(QFile::exists(f.html() + "/" + match.captured(0))) << qPrintable(match.captured(0));
    }
    EXPECT_GE(references, 5);

    // The PNG keeps the work picture, pure black becoming transparent.
    QImageReader reader(result.pngPath, "png");
    const QImage png = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage source = workPicture();
    ASSERT_EQ(png.size(), kSize) << qPrintable(reader.errorString());
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x) {
            const QRgb s = source.pixel(x, y);
            const QRgb expected = qRed(s) | qGreen(s) | qBlue(s) ? (s | 0xFF000000u) : 0u;
            ASSERT_EQ(png.pixel(x, y), expected) << x << "," << y;
        }

    // A second run gives the same folder.
    const auto first = f.tree();
    ASSERT_EQ(run({shell::AnswerNo, shell::AnswerNo}).outcome, WebPageResult::Outcome::Written);
    EXPECT_TRUE(f.tree() == first);
}

TEST_F(CreateWebPageTest, DrawsThePointsOnlyWhenAsked) {
    const QByteArray workBefore = fileBytes(f.work + "/img/" + kWorkImage);
    const WebPageResult result = run({shell::AnswerYes, shell::AnswerYes});
    ASSERT_EQ(result.outcome, WebPageResult::Outcome::Written);
    EXPECT_TRUE(result.pointsDrawn);
    EXPECT_EQ(opened, QStringList{result.pagePath});

    const QImage png = QImageReader(result.pngPath, "png").read().convertToFormat(QImage::Format_ARGB32);
    const QImage source = workPicture();
    const QRgb red = qRgb(255, 0, 0);
    // A circle of 5 pixels around each point, its centre untouched.
    for (const QPoint centre : {QPoint(30, 20), QPoint(50, 12)}) {
        for (const QPoint offset : {QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5)})
            EXPECT_EQ(png.pixel(centre + offset), red) << centre.x() << "," << centre.y();
        EXPECT_EQ(png.pixel(centre), source.pixel(centre) | 0xFF000000u);
        EXPECT_EQ(png.pixel(centre + QPoint(3, 0)), source.pixel(centre + QPoint(3, 0)));
    }
    int changed = 0;
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            changed += png.pixel(x, y) != ((source.pixel(x, y) & 0xFFFFFF) ? source.pixel(x, y) : 0u);
    EXPECT_GT(changed, 40);
    EXPECT_LT(changed, 100) << "two circles, nothing else";
    EXPECT_EQ(fileBytes(f.work + "/img/" + kWorkImage), workBefore) << "the work picture stays as it was";
}

TEST_F(CreateWebPageTest, MissingSettingLeavesTheCopiesAndWritesNoPage) {
    project.strAffiche.clear();
    project.Points.clear();
    project.Zones[0].Media.clear();

    const WebPageResult result = run({});

    EXPECT_EQ(result.outcome, WebPageResult::Outcome::MissingSetting);
    EXPECT_EQ(prompts(), QStringList{"Le titre à afficher sur la page Web n'est pas défini !"});
    EXPECT_EQ(view.calls, QStringList({"layout", "refresh", "3"}));
    EXPECT_EQ(f.listing(), expectedListing(false, {"img/fond_bleu.jpg", "img/zone_tour.png",
                                                   "img/zone_porte.png", "img/Photo 1.png", "img/" + kPng}));
    EXPECT_TRUE(QDir(f.html() + "/media").exists());
}

TEST_F(CreateWebPageTest, WithoutWorkingFolderNothingIsWritten) {
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    project.strFolderName.clear();

    const WebPageResult result = run({});
    QDir::setCurrent(before);

    EXPECT_EQ(result.outcome, WebPageResult::Outcome::MissingSetting);
    EXPECT_EQ(prompts(), QStringList{"Le dossier de travail n'est pas défini."});
    EXPECT_EQ(view.calls, QStringList{"0"});
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_FALSE(QDir(f.html()).exists());
}

TEST_F(CreateWebPageTest, AFileThatCannotBeWrittenIsReported) {
    // A folder stands where the file goes; the picture is still written, but
    // the page and its script go together or not at all.
    const QString page = f.html() + "/" + kPage + ".htm", pageScript = f.html() + "/" + kPage + ".js";
    for (const QString& name : {kPage + ".htm", kPage + ".js", "img/" + kPng}) {
        SCOPED_TRACE(qPrintable(name));
        const QString blocked = f.html() + "/" + name;
        QFile::remove(blocked); // written by the case before
        ASSERT_TRUE(QDir().mkpath(blocked));
        opened.clear();
        const QByteArray otherBefore = fileBytes(blocked == page ? pageScript : page);

        const WebPageResult result = run({shell::AnswerNo, shell::AnswerYes});

        const bool picture = name.startsWith("img/");
        const QStringList unwritten = picture ? QStringList{blocked} : QStringList{page, pageScript};
        EXPECT_EQ(result.outcome, WebPageResult::Outcome::WriteFailed);
        EXPECT_EQ(result.unwritten, unwritten);
        ASSERT_EQ(script.messages.size(), 2u);
        EXPECT_EQ(script.messages[1].icon, shell::IconCritical);
        EXPECT_TRUE(script.messages[1].prompt.endsWith("\r\n" + unwritten.join("\r\n")))
            << qPrintable(script.messages[1].prompt);
        EXPECT_FALSE(script.messages[1].prompt.contains("a été créée"));
        EXPECT_TRUE(opened.isEmpty());
        if (picture) {
            EXPECT_TRUE(QFileInfo(page).isFile());
            EXPECT_TRUE(QFileInfo(pageScript).isFile());
        } else {
            EXPECT_TRUE(QFileInfo(result.pngPath).isFile());
            EXPECT_EQ(fileBytes(blocked == page ? pageScript : page), otherBefore);
        }
        QDir(blocked).removeRecursively();
    }
}

TEST(MakePageDriver, WritesThePageOrSaysWhatIsMissing) {
    Fixture f;
    QProcess driver;
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {f.projectFile, "--points"});
    ASSERT_TRUE(driver.waitForFinished(60000));
    const QString page = f.html() + "/" + kPage + ".htm";
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(driver.readAllStandardOutput()), page + "\n");
    const QImage png = QImage(f.html() + "/img/" + kPng).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(png.pixel(35, 20), qRgb(255, 0, 0)) << "--points draws the points";

    // The same project without its displayed title.
    PresentationProject project;
    ASSERT_TRUE(CT_Declarations::LoadProjectFile(project, f.projectFile));
    project.strAffiche.clear();
    const QString untitled = f.work + "/Sans titre.vpb";
    CT_Declarations::WriteProjectFile(project, untitled);
    QFile::remove(page);
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {untitled});
    ASSERT_TRUE(driver.waitForFinished(60000));
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(driver.readAllStandardError()),
              "Le titre à afficher sur la page Web n'est pas défini !\n");
    EXPECT_TRUE(driver.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(QFile::exists(page));
    // A project file that is not there is named as missing.
    const QString missing = f.work + "/absent.vpb";
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {missing});
    ASSERT_TRUE(driver.waitForFinished(60000));
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(driver.readAllStandardError())
                    .contains(QString::fromUtf8("Le fichier « %1 » n'existe pas.").arg(missing)));
}

// A received presentation whose img folder is a link to the teacher's
// pictures: the driver, like the editor after "Non", reads nothing through
// it, and the page folder holds nothing of them.
TEST(MakePageDriver, ReadsNothingThroughALinkedImgFolder) {
    Fixture f;
    const QString pictures = f.dir.path() + "/maison/Images";
    ASSERT_TRUE(QDir().mkpath(f.dir.path() + "/maison"));
    ASSERT_TRUE(QDir().rename(f.work + "/img", pictures));
    for (const char* name : {"Zone Tour.png", "Zone Porte.png", "Photo 1.png"})
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(pictures + "/" + name));
    ASSERT_TRUE(QFile::link(pictures, f.work + "/img"));
    QProcess driver;
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {f.projectFile});
    ASSERT_TRUE(driver.waitForFinished(60000));
    EXPECT_EQ(driver.exitCode(), 1) << driver.readAllStandardOutput().constData();
    EXPECT_TRUE(QString::fromUtf8(driver.readAllStandardError()).contains("est un lien"));
    EXPECT_EQ(vellumo::testing::FilesHoldingSecrets(f.html()), QStringList());
}

// Links already in the page folder are replaced, so nothing outside it is
// written.
TEST_F(CreateWebPageTest, ReplacesLinks) {
    QDir().mkpath(f.html() + "/img");
    const QString outside = f.dir.path() + "/hors";
    QDir().mkpath(outside);
    const QStringList linked = {kPage + ".htm", kPage + ".js", "img/" + kPng, "jquery_min.js",
                                "img/zone_tour.png"};
    for (const QString& name : linked) {
        const QString target = outside + "/" + QFileInfo(name).fileName();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a garder");
        file.close();
        ASSERT_TRUE(QFile::link(target, f.html() + "/" + name));
    }
    EXPECT_EQ(run({shell::AnswerNo, shell::AnswerNo}).outcome, WebPageResult::Outcome::Written);
    for (const QString& name : linked) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(fileBytes(outside + "/" + QFileInfo(name).fileName()), "a garder");
        const QFileInfo written(f.html() + "/" + name);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_NE(fileBytes(written.filePath()), "a garder");
    }
}

// On a full disk the page already there stays as it was, and the message
// says why.
TEST_F(CreateWebPageTest, FullDiskKeepsTheOldPageAndSaysSo) {
    const WebPageResult first = run({shell::AnswerNo, shell::AnswerNo});
    ASSERT_EQ(first.outcome, WebPageResult::Outcome::Written);
    const QByteArray page = fileBytes(first.pagePath), script = fileBytes(first.scriptPath);
    project.strAffiche = "Nouveau titre";
    platform::testing::InjectWriteFailure(ENOSPC);
    const WebPageResult full = run({shell::AnswerNo, shell::AnswerNo});
    platform::testing::InjectWriteFailure(0);
    EXPECT_EQ(full.outcome, WebPageResult::Outcome::WriteFailed);
    EXPECT_TRUE(full.message.startsWith(
        QString::fromUtf8("La page Web n'a pas pu être créée entièrement\u00A0: le disque est plein.")))
        << qPrintable(full.message);
    // The pictures copied into the page failed too, and are named.
    EXPECT_TRUE(full.message.contains("/html/img/zone_tour.png")) << qPrintable(full.message);
    EXPECT_EQ(fileBytes(first.pagePath), page);
    EXPECT_EQ(fileBytes(first.scriptPath), script);
    // The disk fills up between the page and its script: the former page
    // stays whole, never the new page beside the former script.
    platform::testing::InjectWriteFailure(ENOSPC, ".js");
    const WebPageResult half = run({shell::AnswerNo, shell::AnswerNo});
    platform::testing::InjectWriteFailure(0);
    EXPECT_EQ(half.outcome, WebPageResult::Outcome::WriteFailed);
    EXPECT_TRUE(half.message.startsWith(
        QString::fromUtf8("La page Web n'a pas pu être créée entièrement\u00A0: le disque est plein.")))
        << qPrintable(half.message);
    EXPECT_EQ(fileBytes(first.pagePath), page);
    EXPECT_EQ(fileBytes(first.scriptPath), script);
    QStringList temporaries;
    QDirIterator it(f.html(), {".~vellumo-*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        temporaries << it.next();
    EXPECT_TRUE(temporaries.isEmpty()) << qPrintable(temporaries.join(", "));
}

// Files of the working folder that are not what the project says they are:
// none reaches the page, and the author is told which.
TEST_F(CreateWebPageTest, NeverPublishesAFileThatFailsItsCheck) {
    ASSERT_TRUE(vellumo::testing::WritePicture(f.work + "/img/Zone Porte.png",
                                               vellumo::testing::PictureDamage::TextAsJpeg));
    ASSERT_TRUE(vellumo::testing::WritePicture(f.work + "/img/Photo 1.png",
                                               vellumo::testing::PictureDamage::PngWithoutEnd));
    {
        QFile text(f.work + "/media/Son Clip.ogg");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("pas un son");
    }
    const WebPageResult result = run({shell::AnswerNo, shell::AnswerOk, shell::AnswerNo});
    EXPECT_EQ(result.outcome, WebPageResult::Outcome::Written) << qPrintable(result.message);
    for (const char* name : {"img/zone_porte.png", "img/Photo 1.png", "media/son_clip.ogg"})
        EXPECT_FALSE(QFile::exists(f.html() + "/" + name)) << name;
    EXPECT_TRUE(QFile::exists(f.html() + "/img/zone_tour.png"));
    EXPECT_TRUE(QFile::exists(f.html() + "/media/son_clip.mp3"));
    EXPECT_EQ(result.refused.size(), 3);
    EXPECT_TRUE(prompts().filter("n'ont pas été copiés dans la page Web").size() == 1)
        << qPrintable(prompts().join("\n"));
}

// A work picture that cannot be read is told as such, never as a file that
// could not be written.
// No page without its reference picture: one that is not whole is told
// once, and nothing of the page is written.
TEST_F(CreateWebPageTest, UnreadableReferencePictureIsToldAsSuch) {
    ASSERT_TRUE(vellumo::testing::WritePicture(f.work + "/img/" + kWorkImage,
                                               vellumo::testing::PictureDamage::PngWithoutEnd, kSize));
    const WebPageResult result = run({shell::AnswerNo, shell::AnswerNo, shell::AnswerNo});
    EXPECT_EQ(result.outcome, WebPageResult::Outcome::NoReferencePicture);
    const QStringList told = prompts();
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join("\n"));
    EXPECT_TRUE(told[0].startsWith("La page Web n'a pas été créée\u00A0: l'image de référence\r\n" +
                                   kWorkImage + "\r\nest vide, coupée ou endommagée"))
        << qPrintable(told[0]);
    EXPECT_FALSE(QFile::exists(f.html()));
}

// Each page folder that is a link to a folder elsewhere: refused with a
// message, and nothing is written there.
TEST_F(CreateWebPageTest, PageFolderLinksAreRefused) {
    for (const char* linked : {"html", "html/img", "html/media"}) {
        SCOPED_TRACE(linked);
        QDir(f.html()).removeRecursively();
        QFile::remove(f.html());
        const QString outside = f.dir.path() + "/ailleurs_" + QString::fromLatin1(linked).replace('/', '_');
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString link = f.work + "/" + linked;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(outside, link));
        const WebPageResult result = run({shell::AnswerNo, shell::AnswerNo});
        EXPECT_EQ(result.outcome, WebPageResult::Outcome::WriteFailed);
        EXPECT_EQ(prompts().size(), 1);
        EXPECT_TRUE(result.message.contains("n'est pas un vrai sous-dossier du dossier de travail"));
        EXPECT_TRUE(QDir(outside).isEmpty());
    }
}

// A page run killed while the encoder writes the picture leaves its
// temporary in html/img; the next start removes it, as the run recorded
// it, so it is never published.
TEST(CreateWebPageKilled, TheNextRunRemovesTheEncoderTemporary) {
    Fixture f;
    // A large, detailed work picture keeps the encoder busy long enough to
    // be seen at work.
    ASSERT_TRUE(vellumo::testing::noisePicture({6000, 4500}).save(f.work + "/img/" + kWorkImage, "PNG", 100));
    const QDir htmlImg(f.html() + "/img");
    const auto temporaries = [&] { return htmlImg.entryList({".*.pixquill-*"}, QDir::Files | QDir::Hidden); };
    QProcess driver;
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {f.projectFile});
    ASSERT_TRUE(driver.waitForStarted());
    // Waits for the state: the encoder's temporary is there.
    while (temporaries().isEmpty() && driver.state() == QProcess::Running)
        driver.waitForFinished(1);
    ASSERT_FALSE(temporaries().isEmpty()) << "the run ended before its picture was seen being written";
    driver.kill();
    driver.waitForFinished(30000);
    ASSERT_FALSE(temporaries().isEmpty());

    platform::RemoveRecordedTemporaries();
    EXPECT_TRUE(temporaries().isEmpty()) << qPrintable(temporaries().join(", "));
    driver.start(vellumo::testing::binPath("vellumo_makepage"), {f.projectFile});
    ASSERT_TRUE(driver.waitForFinished(300000));
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().constData();
    EXPECT_TRUE(temporaries().isEmpty()) << qPrintable(temporaries().join(", "));
    EXPECT_EQ(QImageReader(f.html() + "/img/" + kPng).size(), QSize(6000, 4500));
}

// Every file of the page has a name of its own, compared as the most
// forgiving disk compares names: a second zone's sound whose name folds into
// the first one's, and a picture of a text named like one of the program's
// files, are published under numbered names that the page follows.
TEST_F(CreateWebPageTest, EveryFileOfThePageHasANameOfItsOwn) {
    vellumo::testing::MakeTone(f.work + "/media/son clip.mp3", 0.2);
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 10));
    ASSERT_TRUE(picture.save(f.work + "/img/trans.png"));
    project.Zones[1].Media = "son clip.mp3";
    project.Zones[1].Text = R"({\rtf1\ansi Vue <img border=0 src=img/trans.png width=12 />\par})";
    project.ListImg << "trans.png";
    ASSERT_EQ(run({shell::AnswerNo, shell::AnswerNo}).outcome, WebPageResult::Outcome::Written);

    EXPECT_EQ(fileBytes(f.html() + "/media/son_clip.mp3"), fileBytes(f.work + "/media/Son Clip.MP3"));
    EXPECT_EQ(fileBytes(f.html() + "/media/son_clip_2.mp3"), fileBytes(f.work + "/media/son clip.mp3"));
    EXPECT_EQ(fileBytes(f.html() + "/img/trans.png"), fileBytes(elementsFolder() + "/trans.png"));
    EXPECT_EQ(fileBytes(f.html() + "/img/trans_2.png"), fileBytes(f.work + "/img/trans.png"));
    const QString text = QString::fromLatin1(fileBytes(f.html() + "/" + kPage + ".htm"));
    EXPECT_TRUE(text.contains(R"(<source src="media/son_clip.mp3")")) << qPrintable(text);
    EXPECT_TRUE(text.contains(R"(<source src="media/son_clip_2.mp3")"));
    EXPECT_TRUE(text.contains("src=img/trans_2.png width=12"));
    EXPECT_FALSE(text.contains("src=img/trans.png width=12"));
}
