#include "exercise/objects/movableobjects.h"
#include "exercise/objects/referencepicture.h"
#include "objecttestutil.h"

#include "shell/paths.h"
#include "shell/settingsfile.h"

#include <QImageReader>

#include <algorithm>
#include <vector>

using namespace vellumo::exercise;
using namespace vellumo::exercise::testing;
namespace shell = vellumo::shell;

namespace {

class ReferencePicture : public ObjectFixture {
protected:
    QImage made() const {
        QImageReader reader(work() + "/img/imgref.bmp");
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }
};

// Every pixel of the picture in one colour.
bool AllOf(const QImage& picture, QRgb colour) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
    return !picture.isNull();
}

} // namespace

TEST_F(ReferencePicture, MakerCases) {
    project.PageWidth = 120;
    struct Case {
        MakerSettings settings;
        std::deque<int> answers;
        bool made;
        QRgb pixel;                // of every pixel, when made
        std::optional<int> raised; // plain colour the swatch shows afterwards
    } cases[] = {
        // Black is the transparency key: the author's black becomes (1, 0, 0).
        {{"30", false, 0}, {}, true, qRgb(1, 0, 0), 1},
        {{"30", false, 0x00FF00}, {}, true, qRgb(0, 255, 0), 0x00FF00},
        // No colour: transparent on "Oui", nothing on "Non".
        {{"30", false, std::nullopt}, {shell::AnswerYes}, true, qRgb(0, 0, 0), std::nullopt},
        {{"30", false, std::nullopt}, {shell::AnswerNo}, false, 0, std::nullopt},
        {{"", false, 0x00FF00}, {}, false, 0, 0x00FF00},
        {{"0", false, 0x00FF00}, {}, false, 0, 0x00FF00},
        // Gradient with equal colours and the swatch without colour: no question.
        {{"30", true, std::nullopt, 0x808080, 0x808080, 0}, {}, true, qRgb(128, 128, 128), std::nullopt},
    };
    for (const Case& c : cases) {
        QFile::remove(work() + "/img/imgref.bmp");
        messages.messages.clear();
        messages.answers = c.answers;
        const MakerOutcome outcome = MakeReferencePicture(project, c.settings);
        EXPECT_EQ(outcome.made, c.made) << c.settings.heightText.toStdString();
        EXPECT_EQ(outcome.plainColour, c.raised);
        EXPECT_EQ(QFile::exists(work() + "/img/imgref.bmp"), c.made);
        if (!c.made) continue;
        const QImage picture = made();
        EXPECT_EQ(picture.size(), QSize(120, 30));
        EXPECT_TRUE(AllOf(picture, c.pixel));
        EXPECT_EQ(project.ImageFile, "imgref.bmp");
        EXPECT_EQ(project.OrigImageFile, work() + "/img/imgref.bmp");
        EXPECT_EQ(project.ValLargeur, "120");
        EXPECT_EQ(project.ValHauteur, "30");
        EXPECT_EQ(shell::ReadIni("Module2", "ImgFilter"), "bmp");
        EXPECT_EQ(shell::ReadIni("Module2", "ImgPath"), work() + "/img");
    }
    // A gradient's black ends are raised too.
    const MakerOutcome gradient = MakeReferencePicture(project, {"10", true, std::nullopt, 0, 0xFFFFFF, 1});
    EXPECT_EQ(gradient.colour1, 1);
    EXPECT_EQ(qRed(made().pixel(5, 0)), 1);
    // Row 9 of 10: 9 steps of 25.4 from 1, and of 25.5 from 0.
    EXPECT_EQ(qRed(made().pixel(5, 9)), 230);
    EXPECT_EQ(qGreen(made().pixel(5, 9)), 230);
}

TEST_F(ReferencePicture, ChooserCases) {
    struct Case {
        QString chosen;
        QSize size;
        QString imageFile; // written into img under exactly this name
        QString origImage; // "" keeps the chosen path
        QSize written;
    } cases[] = {
        {src("Carte.JPG"), {300, 200}, "carte.bmp", "", {300, 200}},
        {src("fond.bmp"), {40, 30}, "fond.bmp", "", {40, 30}},
        {src("Grand.png"), {1400, 900}, "grand.bmp", work() + "/img/grand.png", {700, 450}},
    };
    for (const Case& c : cases) {
        picture(c.chosen, c.size);
        chosen = {c.chosen};
        EXPECT_TRUE(ChooseReferencePicture(project));
        EXPECT_EQ(project.ImageFile, c.imageFile);
        EXPECT_EQ(QImageReader(work() + "/img/" + c.imageFile).read().size(), c.written)
            << c.imageFile.toStdString();
        EXPECT_EQ(project.OrigImageFile, c.origImage.isEmpty() ? c.chosen : c.origImage);
        EXPECT_EQ(project.ValLargeur, QString::number(c.written.width()));
        EXPECT_EQ(project.ValHauteur, QString::number(c.written.height()));
        EXPECT_EQ(project.ImgPath, shell::GetParentFolder(project.OrigImageFile));
    }
    EXPECT_EQ(dialogTitles.front(), "Sélectionnez l'image sur laquelle vous voulez travailler (obligatoire)");

    // A cancel keeps the picture.
    chosen = {};
    EXPECT_FALSE(ChooseReferencePicture(project));
    EXPECT_EQ(project.ImageFile, "grand.bmp");
}

// Choosing the same picture again uses its reduced copy again; another
// reference takes a storable name, and the bitmap made for the former one
// goes.
TEST_F(ReferencePicture, SameChoiceReusesItsCopyAndTheFormerWorkPictureGoes) {
    const QString large = picture(src("Grand.png"), {1400, 900});
    for (int i = 0; i < 3; ++i) {
        chosen = {large};
        EXPECT_TRUE(ChooseReferencePicture(project));
    }
    EXPECT_EQ(project.OrigImageFile, work() + "/img/grand.png");
    EXPECT_EQ(QDir(work() + "/img").entryList(QDir::Files), (QStringList{"grand.bmp", "grand.png"}));

    messages.messages.clear();
    chosen = {picture(src("Łódź.jpg"), {300, 200})};
    EXPECT_TRUE(ChooseReferencePicture(project));
    EXPECT_EQ(project.ImageFile, "lodz.bmp");
    EXPECT_EQ(project.ImportedPictureName, "Lodz.jpg");
    // The project file names the copy: it could not name the chosen file.
    EXPECT_EQ(project.OrigImageFile, work() + "/img/Lodz.jpg");
    EXPECT_EQ(QDir(work() + "/img").entryList(QDir::Files, QDir::Name),
              (QStringList{"Lodz.jpg", "grand.png", "lodz.bmp"}));
    EXPECT_EQ(prompts(),
              QStringList{"Le nom du fichier\r\nŁódź.jpg\r\nne peut pas être enregistré tel quel dans "
                          "le projet.\r\nLe fichier est copié sous le nom\r\nLodz.jpg"});

    // A bitmap another setting still names stays.
    project.strBackgroundImage = "lodz.bmp";
    chosen = {large};
    EXPECT_TRUE(ChooseReferencePicture(project));
    EXPECT_TRUE(QFile::exists(work() + "/img/lodz.bmp"));
}

// A picture over the page's bounds: read and keyed with the panel shown,
// then reduced; the panel shows once more while the reduced copy is read
// back, the work copy written and the settings saved, its bar moving
// through them.
TEST_F(ReferencePicture, PanelMovesWhileTheReducedCopyIsWritten) {
    std::vector<std::vector<int>> runs(1);
    PictureProgress() = [&](int percent) {
        if (percent < 0)
            runs.emplace_back();
        else
            runs.back().push_back(percent);
    };
    chosen = {picture(src("Grand.png"), {1400, 900})};
    EXPECT_TRUE(ChooseReferencePicture(project));
    PictureProgress() = {};
    runs.pop_back(); // what follows the last hiding
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<int>& last = runs.back();
    EXPECT_TRUE(
        std::any_of(last.begin(), last.end(), [](int percent) { return percent > 0 && percent < 100; }));
    EXPECT_TRUE(std::is_sorted(last.begin(), last.end()));
    EXPECT_EQ(last.back(), 100);
    EXPECT_EQ(shell::ReadIni("Module2", "ImgPath"), shell::GetParentFolder(project.OrigImageFile));
}
