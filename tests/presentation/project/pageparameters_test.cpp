#include "presentation/project/pageparameters.h"
#include "presentation/project/workimage.h"

#include "fulldisk.h"
#include "shell/filecontent.h"
#include "shell/paths.h"
#include "testutil.h"

#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::shell;

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that is what its name says: a small picture in img, the start of
// a media file in media, one byte elsewhere.
void touchWhole(const QString& path) {
    if (path.contains("/img/")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(path, "PNG"));
    } else if (path.endsWith(".mp3")) {
        touch(path, "ID3 son");
    } else if (path.endsWith(".ogg")) {
        touch(path, "OggS son");
    } else if (path.endsWith(".wav")) {
        touch(path, "RIFF    WAVE son");
    } else {
        touch(path);
    }
}

ProjectIoServices noDialogs() {
    ProjectIoServices s;
    s.openDialog = [](auto&&...) { return QStringLiteral("0"); };
    s.saveDialog = [](auto&&...) { return QStringLiteral("0"); };
    s.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)); };
    s.programFolder = QStringLiteral("/nonexistent-program-folder");
    return s;
}

class PageParametersTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(SettingsFilePath()); }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
    QTemporaryDir dir;
    ScriptedMessages script;
    ScopedMessageService use{&script};
};

} // namespace

TEST_F(PageParametersTest, RestoreBringsBackTheTwentyFourFieldsAndTheFolderKey) {
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    p.strFolderName = "/home/anne/visite";
    p.strTitre = "Visite";
    p.TitelBold = kBoldCss;
    p.LargeurBulle = "300";
    const ParameterSnapshot snapshot = SnapshotParameters(p);
    EXPECT_TRUE(ParametersUnchanged(p, snapshot));

    p.strFolderName = "/home/anne/autre";
    WriteIni("Module1", "FolderName", p.strFolderName);
    p.strTitre = "visite"; // case counts
    p.TitelBold.clear();
    p.OrigImageFile = "/x/Plan.png";
    p.LargeurBulle = "500"; // taken on confirmation only, never restored
    EXPECT_FALSE(ParametersUnchanged(p, snapshot));

    RestoreParameters(p, snapshot);
    EXPECT_TRUE(ParametersUnchanged(p, snapshot));
    EXPECT_EQ(p.strFolderName, "/home/anne/visite");
    EXPECT_EQ(p.strTitre, "Visite");
    EXPECT_EQ(p.TitelBold, "font-weight:bold;");
    EXPECT_EQ(p.OrigImageFile, "");
    EXPECT_EQ(p.LargeurBulle, "500");
    EXPECT_EQ(ReadIni("Module1", "FolderName"), "/home/anne/visite");
}

TEST(PageParameters, PageNameRule) {
    struct Case {
        const char* folder;
        const char* typed;
        const char* pageWeb;
    } const cases[] = {
        {"/w", "index.html", "/w/index.htm"},
        {"/w", "visite", "/w/visite.htm"},
        {"/w", "a.b.c", "/w/a.htm"},
        {"/w", "", "/w/.htm"},
        {"/w", "../../etc/evil", "/w/evil.htm"},
        {"", "index", "/old/page.htm"},  // no folder: unchanged
        {"/w", "Łódź", "/old/page.htm"}, // a name the project file cannot hold: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PresentationProject p;
        p.FileGate.beginNew(); // a project made here
        p.strFolderName = c.folder;
        p.PageWeb = "/old/page.htm";
        const QString error = SetPageName(p, c.typed);
        EXPECT_EQ(p.PageWeb, c.pageWeb);
        EXPECT_EQ(error.isEmpty(), QString::fromUtf8(c.typed) != QString::fromUtf8("Łódź"));
    }
    // The page name box shows the page file's name; an unknown placement no
    // choice.
    EXPECT_EQ(PageNameOf("/w/visite.htm"), "visite.htm");
    EXPECT_EQ(PageNameOf("C:\\w\\page.htm"), "page.htm");
    const std::pair<const char*, const char*> placements[] = {{"left", "gauche"},  {"center", "centré"},
                                                              {"right", "droite"}, {"", ""},
                                                              {"centre", ""},      {"Left", ""}};
    for (const auto& [value, caption] : placements)
        EXPECT_EQ(TitlePlacementCaption(value), QString::fromUtf8(caption)) << value;
    EXPECT_EQ(TitlePlacementValue("centré"), "center");
    EXPECT_EQ(TitlePlacementValue("droite"), "right");
    EXPECT_EQ(TitlePlacementValue("Centré"), std::nullopt);
    EXPECT_EQ(WorkImageName("/a/Photo.JPG"), "Photo.bmp");
    EXPECT_EQ(ParameterTooltip("lblstrAffiche"), "<c>Titre qui s'affichera dans votre page Web");
    EXPECT_EQ(ParameterTooltip("lblstrTitre").count("\r\n"), 1);
    EXPECT_EQ(ParameterTooltipControls().size(), 9);
}

TEST_F(PageParametersTest, MoveProjectFilesCopiesTheProjectsFilesOnly) {
    const QString oldFolder = dir.filePath("old"), newFolder = dir.filePath("new");
    for (const char* rel : {"img/Plan.bmp", "img/fond.jpg", "img/zone1.png", "img/texte.gif",
                            "img/orig_Plan.png", "media/son.mp3", "media/son.ogg", "media/autre.wav",
                            "bak/visite.vpb", "html/visite.htm", "visite.vpb"})
        touchWhole(oldFolder + "/" + rel);
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    p.ImageFile = "Plan.bmp";
    p.strBackgroundImage = "fond.jpg";
    p.ListImg = {"texte.gif"};
    PresentationZone zone;
    zone.Picture = "zone1.png";
    zone.Media = "son.mp3";
    p.Zones.append(zone);

    MoveProjectFiles(p, oldFolder, newFolder);

    QStringList found;
    for (const QString sub : {"img", "media", "bak", "html", "."})
        for (const QString& name : QDir(newFolder + "/" + sub).entryList(QDir::Files))
            found << sub + "/" + name;
    found.sort();
    EXPECT_EQ(found, QStringList({"img/Plan.bmp", "img/fond.jpg", "img/texte.gif", "img/zone1.png",
                                  "media/son.mp3", "media/son.ogg"}));
    EXPECT_TRUE(QFile::exists(oldFolder + "/img/Plan.bmp"));
}

// A new working folder whose img is a link elsewhere, and one on a full
// disk: the move is told, writes nothing through the link, and the project
// keeps its folder.
TEST_F(PageParametersTest, MoveThatCannotCopyEveryFileKeepsTheFormerFolder) {
    const QString oldFolder = dir.filePath("old");
    for (const char* rel : {"img/Plan.bmp", "img/fond.jpg", "img/zone1.png"})
        touchWhole(oldFolder + "/" + rel);
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    p.strFolderName = oldFolder;
    p.ProjectPath = oldFolder;
    p.ImageFile = "Plan.bmp";
    p.strBackgroundImage = "fond.jpg";
    PresentationZone zone;
    zone.Picture = "zone1.png";
    p.Zones.append(zone);

    const QString linked = dir.filePath("lie"), elsewhere = dir.filePath("ailleurs");
    QDir().mkpath(linked);
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, linked + "/img"));
    EXPECT_FALSE(ChooseWorkFolder(p, linked, noDialogs()));
    EXPECT_EQ(p.strFolderName, oldFolder);
    EXPECT_EQ(p.ProjectPath, oldFolder);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.contains(LinkedFolderProblem(linked, {"img"})));

    vellumo::testing::FullDisk disk;
    disk.fill();
    script.messages.clear();
    EXPECT_FALSE(ChooseWorkFolder(p, disk.path() + "/cours", noDialogs()));
    vellumo::platform::testing::InjectWriteFailure(0);
    EXPECT_EQ(p.strFolderName, oldFolder);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.contains(disk.path() + "/cours/img/zone1.png"));
    EXPECT_TRUE(
        script.messages[0].prompt.contains(QString::fromUtf8("Le dossier de travail n'a pas été changé.")));
}

TEST_F(PageParametersTest, ReferencePictureGivesWorkImageCopyAndKeys) {
    const QString work = dir.filePath("visite");
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(ChooseWorkFolder(p, work, noDialogs()));
    EXPECT_EQ(p.ProjectName, "visite");
    EXPECT_EQ(ReadIni("Module1", "FolderName"), work);

    const QString source = dir.filePath("photos/Photo.PNG");
    QDir().mkpath(dir.filePath("photos"));
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(source, "PNG"));

    ASSERT_TRUE(ChooseReferencePicture(p, source, noDialogs()));
    EXPECT_EQ(p.ImageFile, "Photo.bmp");
    EXPECT_EQ(p.OrigImageFile, source);
    EXPECT_EQ(p.ValLargeur, "40");
    EXPECT_EQ(p.ValHauteur, "30");
    EXPECT_TRUE(QFile::exists(work + "/img/orig_Photo.PNG"));
    QImageReader reader(work + "/img/Photo.bmp");
    EXPECT_EQ(reader.size(), QSize(40, 30));
    EXPECT_EQ(ReadIni("Module1", "ImgPath"), dir.filePath("photos"));
    EXPECT_EQ(ReadIni("Module1", "ImgFilter").toLower(), "png");

    // A picture that cannot be read leaves the project as it was, with a message.
    const QString broken = dir.filePath("photos/broken.jpg");
    touch(broken);
    EXPECT_FALSE(ChooseReferencePicture(p, broken, noDialogs()));
    EXPECT_EQ(p.ImageFile, "Photo.bmp");
    EXPECT_EQ(p.OrigImageFile, source);
    EXPECT_FALSE(script.messages.empty());
}

// Another reference picture named outside what the project file holds: its
// copies take a storable name, the author is told once, and the work bitmap
// of the former picture goes unless a setting still names it. A working
// folder the project file cannot store is refused.
TEST_F(PageParametersTest, ReferencePictureNamesAndFormerWorkBitmap) {
    const QString work = dir.filePath("visite");
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    EXPECT_FALSE(ChooseWorkFolder(p, dir.filePath("Łódź"), noDialogs()));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.startsWith("Le dossier de travail :"));
    EXPECT_TRUE(p.strFolderName.isEmpty());
    ASSERT_TRUE(ChooseWorkFolder(p, work, noDialogs()));
    QDir().mkpath(dir.filePath("photos"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char* name : {"Plan.png", "Łódź.png", "Brno.png"})
        ASSERT_TRUE(picture.save(dir.filePath("photos/") + QString::fromUtf8(name), "PNG"));

    ASSERT_TRUE(ChooseReferencePicture(p, dir.filePath("photos/Plan.png"), noDialogs()));
    script.messages.clear();
    ASSERT_TRUE(ChooseReferencePicture(p, dir.filePath("photos/Łódź.png"), noDialogs()));
    EXPECT_EQ(p.ImageFile, "Lodz.bmp");
    EXPECT_EQ(p.OrigImageFile, work + "/img/orig_Lodz.png");
    EXPECT_EQ(QDir(work + "/img").entryList(QDir::Files),
              (QStringList{"Lodz.bmp", "orig_Lodz.png", "orig_Plan.png"}));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].prompt,
              QString::fromUtf8("Le nom du fichier\r\nŁódź.png\r\nne peut pas être "
                                "enregistré tel quel dans le projet.\r\nLe fichier "
                                "est copié sous le nom\r\nLodz.png"));

    // A work bitmap a zone also shows stays.
    PresentationZone zone;
    zone.Picture = "Lodz.bmp";
    p.Zones.append(zone);
    ASSERT_TRUE(ChooseReferencePicture(p, dir.filePath("photos/Brno.png"), noDialogs()));
    EXPECT_TRUE(QFile::exists(work + "/img/Lodz.bmp"));
}

// The background copy never replaces another file of img without a word: a
// name the project file cannot hold takes a free plain name, told once, and
// a file of the chosen name itself is replaced only on the author's Oui.
TEST_F(PageParametersTest, BackgroundCopyKeepsAnotherFileOfItsName) {
    const QString work = dir.filePath("visite");
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    ASSERT_TRUE(ChooseWorkFolder(p, work, noDialogs()));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(work + "/img/Lodz.jpg"));
    const QByteArray other = vellumo::testing::fileBytes(work + "/img/Lodz.jpg");
    QDir().mkpath(dir.filePath("photos"));
    picture.fill(Qt::blue);
    const QString chosen = dir.filePath("photos/") + QString::fromUtf8("Łódź.jpg");
    ASSERT_TRUE(picture.save(chosen, "JPG"));
    script.messages.clear();

    ASSERT_TRUE(ChooseBackgroundPicture(p, chosen));
    EXPECT_EQ(p.strBackgroundImage, "Lodz_2.jpg");
    EXPECT_EQ(vellumo::testing::fileBytes(work + "/img/Lodz.jpg"), other);
    EXPECT_EQ(vellumo::testing::fileBytes(work + "/img/Lodz_2.jpg"), vellumo::testing::fileBytes(chosen));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.endsWith("copié sous le nom\r\nLodz_2.jpg"));

    // A file of the very name chosen: asked first, and "Non" keeps it.
    const QString sameName = dir.filePath("photos/Lodz.jpg");
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(sameName, "JPG"));
    script.messages.clear();
    script.answers = {AnswerNo};
    EXPECT_FALSE(ChooseBackgroundPicture(p, sameName));
    EXPECT_EQ(p.strBackgroundImage, "Lodz_2.jpg");
    EXPECT_EQ(vellumo::testing::fileBytes(work + "/img/Lodz.jpg"), other);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].prompt.startsWith(
        QString::fromUtf8("Le dossier img contient déjà un autre fichier nommé\r\nLodz.jpg")));
    script.answers = {AnswerYes};
    EXPECT_TRUE(ChooseBackgroundPicture(p, sameName));
    EXPECT_EQ(p.strBackgroundImage, "Lodz.jpg");
    EXPECT_EQ(vellumo::testing::fileBytes(work + "/img/Lodz.jpg"), vellumo::testing::fileBytes(sameName));
}

// The waiting panel tells the truth: the share reaches 100 only once the
// work bitmap is on disk, it follows the bitmap's write and never goes back,
// and the panel stays until the editor has taken the new picture, handed
// over as the bitmap reads rather than read again.
TEST_F(PageParametersTest, ReferencePictureProgressEndsWhenTheWorkIsDone) {
    ASSERT_TRUE(vellumo::shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)).loaded);
    struct View : PresentationEditorView {
        QStringList* steps;
        QImage made;
        void clearEditorView() override {}
        void refreshEditor() override {}
        QRect editorFrame() const override { return {}; }
        void workImageChanged() override { *steps << "editor"; }
        void workImageMade(const QImage& image) override {
            made = image;
            *steps << "made";
        }
    };
    const QString work = dir.filePath("travail");
    QDir().mkpath(work);
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    p.strFolderName = work;
    QStringList steps;
    View view;
    view.steps = &steps;
    p.setEditorView(&view);
    const QString source = dir.filePath("Grande.png");
    QImage picture(1200, 900, QImage::Format_ARGB32);
    picture.fill(qRgba(30, 90, 200, 255));
    ASSERT_TRUE(picture.save(source, "PNG"));

    std::vector<int> shares;
    bool fullBeforeWritten = false;
    WaitDisplay wait;
    wait.show = [&] { steps << "show"; };
    wait.progress = [&](int percent) {
        if (percent >= 100 && !QFile::exists(work + "/img/Grande.bmp")) fullBeforeWritten = true;
        shares.push_back(percent);
    };
    wait.hide = [&] { steps << "hide"; };
    ASSERT_TRUE(ChooseReferencePicture(p, source, noDialogs(), wait));
    p.setEditorView(nullptr);
    EXPECT_FALSE(fullBeforeWritten);
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.back(), 100);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_TRUE(std::any_of(shares.begin(), shares.end(),
                            [](int percent) { return percent > kWorkImageKeyedShare && percent < 100; }));
    EXPECT_EQ(steps, QStringList({"show", "made", "hide"}));
    EXPECT_EQ(view.made, QImageReader(work + "/img/Grande.bmp").read());
}
