/*
 * Checks the functions that turn an ExerciseProject into what the editor shows and decides: the
 * main view, the thumbnails, the missing-setting and closing checks, and the preview of fixed
 * objects. A typical test fills a fresh project, calls one function and compares the returned
 * values. computeView takes the project by reference and also changes it, filling in defaults,
 * rebuilding the page path and clearing the reload flag, so several tests look at the project
 * after the call as well as at the view. Tests that need pictures write them into the img folder
 * of a temporary working folder and open the project's FileGate first.
 */
#include "exercise/editor/exerciseview.h"
#include "exercise/project/dd_declarations.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::exercise;

namespace {

// Line break expected in instructions, tooltips and converted markup; it stays the two-character
// form whatever platform runs the tests.
const QString kCrLf = QStringLiteral("\r\n");

TEST(ExerciseView, ResetProjectGetsDefaultsAndNothingIsEnabled) {
    ExerciseProject p;
    DD_Declarations::ResetProject(p);
    const ExerciseView v = computeView(p);
    EXPECT_EQ(v.pageFileName, "exercice.htm");
    EXPECT_EQ(v.title, "exercice");
    EXPECT_EQ(v.instruction, "Placez les objets sur l'image.");
    EXPECT_EQ(v.shownTitle, "Exercice");
    // Written back, so the project and the window agree.
    EXPECT_EQ(p.PageWeb, "exercice.htm");
    EXPECT_EQ(p.strTitre, "exercice");
    EXPECT_EQ(p.strConsigne, "Placez les objets sur l'image.");
    EXPECT_EQ(p.strAffiche, "Exercice");
    EXPECT_EQ(p.ScriptPlacement, "gauche");
    // Counterpart of the later tests that set strFolderName, where editing, placement and the add
    // commands come out enabled.
    EXPECT_FALSE(v.editingEnabled);
    EXPECT_FALSE(v.addCommandsEnabled);
    EXPECT_FALSE(v.placementEnabled);
    EXPECT_FALSE(v.imgAlt); // the reset writes "Faux"
    EXPECT_FALSE(v.tooltipListEnabled);
    EXPECT_FALSE(v.fixedSizeTicked);
    // A dash stands for a size that is not fixed, so a stored 0 never appears as a number.
    EXPECT_EQ(v.fixedWidthText, "-");
}

TEST(ExerciseView, WritesBackPagePathAndLineBreaks) {
    ExerciseProject p;
    // A page path stored on the other platform moves into the working
    // folder under this platform's separator.
    p.strFolderName = QStringLiteral("/home/anne/travail");
    p.PageWeb = QStringLiteral("D:\\ailleurs\\quiz.htm");
    // Only the lower-case tag becomes a line break; the upper-case one stays in the text as typed.
    p.strConsigne = QStringLiteral("un<br>deux<BR>trois");
    // Given a value beforehand so that the check below sees it overwritten with the page's file
    // name.
    p.ImportedPictureName = QStringLiteral("old.png");
    const ExerciseView v = computeView(p);
    EXPECT_EQ(v.pageFileName, "quiz.htm");
    // Only what follows the last backslash survives: D:\ailleurs\quiz.htm gives quiz.htm, which is
    // then joined to the working folder with a slash.
    EXPECT_EQ(p.PageWeb, "/home/anne/travail/quiz.htm");
    EXPECT_EQ(v.pagePath, p.PageWeb);
    EXPECT_EQ(p.ImportedPictureName, "quiz.htm");
    EXPECT_EQ(p.strConsigne, "un" + kCrLf + "deux<BR>trois");
    EXPECT_TRUE(v.editingEnabled);
    EXPECT_TRUE(v.placementEnabled);
}

TEST(ExerciseView, SizeLabelsAndPreviewHeight) {
    struct Case {
        const char* image;
        const char* width;
        const char* height;
        const char* shownWidth;
        const char* input;
        // Empty when the width is 0, which leaves no ratio to scale by. That differs from 0.0,
        // which a height that is not a number gives.
        std::optional<double> previewHeight;
    };
    // A zero width with a picture counts as unknown, giving "?" and an empty input, while without
    // a picture the stored texts are shown as they are. 600 by 300 fills the preview width, so the
    // height is 300/600 of it, one half. With "abc" the width label turns to "?" as well, although
    // 400 is a valid width.
    const Case cases[] = {
        {"ref.png", "0", "300", "?", "", std::nullopt},
        {"", "0", "300", "0", "300", std::nullopt},
        {"ref.png", "600", "300", "600", "300", kPreviewWidthPx / 2},
        {"ref.png", "400", "abc", "?", "", 0.0},
    };
    for (const Case& c : cases) {
        ExerciseProject p;
        p.ImageFile = c.image;
        p.ValLargeur = c.width;
        p.ValHauteur = c.height;
        const ExerciseView v = computeView(p);
        SCOPED_TRACE(std::string(c.image) + " " + c.width + "x" + c.height);
        EXPECT_EQ(v.widthLabel, c.shownWidth);
        EXPECT_EQ(v.inputHeight, c.input);
        EXPECT_EQ(v.previewHeightPx.has_value(), c.previewHeight.has_value());
        if (c.previewHeight) {
            EXPECT_NEAR(*v.previewHeightPx, *c.previewHeight, 1e-9);
        }
    }
}

TEST(ExerciseView, FixedSizeShowsStoredValueAndKeepsIt) {
    struct Case {
        int width, height;
        bool ticked;
        const char* widthText;
        const char* heightText;
    };
    // 0 means not fixed, and one non-zero side is enough to tick the box. When both are stored the
    // width wins: 70 and 90 show "70" and "-".
    const Case cases[] = {{80, 0, true, "80", "-"},
                          {0, 90, true, "-", "90"},
                          {70, 90, true, "70", "-"},
                          {0, 0, false, "-", "-"}};
    for (const Case& c : cases) {
        ExerciseProject p;
        p.FixedWidth = c.width;
        p.FixedHeight = c.height;
        const ExerciseView v = computeView(p);
        EXPECT_EQ(v.fixedSizeTicked, c.ticked);
        EXPECT_EQ(v.fixedWidthText, c.widthText);
        EXPECT_EQ(v.fixedHeightText, c.heightText);
        // The view hides the second size but must not erase it: with 70 and 90 stored, both are
        // still in the project after the call.
        EXPECT_EQ(p.FixedWidth, c.width);
        EXPECT_EQ(p.FixedHeight, c.height);
    }
}

TEST(ExerciseView, SoundtrackIsLoadedOncePerReloadFlag) {
    ExerciseProject p;
    p.AudioFile = QStringLiteral("fond.mp3");
    p.ReloadSoundtrack = true;
    ExerciseView v = computeView(p);
    EXPECT_TRUE(v.audioIconShown);
    EXPECT_TRUE(v.loadSoundtrack);
    // computeView uses the flag up. The first call asks for the load and clears it, so the second
    // call on the same project does not start the sound again.
    EXPECT_FALSE(p.ReloadSoundtrack);
    v = computeView(p);
    EXPECT_FALSE(v.loadSoundtrack);

    // The extension is matched without regard to case. The flag is raised again, yet a video leads
    // to closing the player, not to loading.
    p.AudioFile = QStringLiteral("film.MP4");
    p.ReloadSoundtrack = true;
    v = computeView(p);
    EXPECT_TRUE(v.videoIconShown);
    EXPECT_FALSE(v.audioIconShown);
    EXPECT_TRUE(v.closeSoundtrack);
    EXPECT_FALSE(v.loadSoundtrack);
}

// A sound of any of the page's audio formats shows the audio icon and plays
// in the editor; only a video closes the player.
TEST(ExerciseView, EachAudioFormatShowsTheAudioIcon) {
    const struct {
        const char* file;
        bool audio;
    } cases[] = {{"fond.mp3", true},   {"fond.wav", true},  {"Fond.OGG", true},
                 {"film.webm", false}, {"film.ogv", false}, {"film.flv", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExerciseProject p;
        p.AudioFile = QString::fromUtf8(c.file);
        // Needed for each file, because a project whose flag is down asks for no load.
        p.ReloadSoundtrack = true;
        const ExerciseView v = computeView(p);
        EXPECT_EQ(v.audioIconShown, c.audio);
        // Exactly one icon shows, and exactly one of load and close is requested, so the expected
        // values are simple opposites.
        EXPECT_EQ(v.videoIconShown, !c.audio);
        EXPECT_EQ(v.loadSoundtrack, c.audio);
        EXPECT_EQ(v.closeSoundtrack, !c.audio);
    }
}

TEST(ExerciseView, HelpWarningAndFlagsAreCaseExact) {
    ExerciseProject p;
    // The two spellings are not interchangeable: the help button and Verif need "Vrai", ImgAlt
    // needs "vrai". Verif gets the wrong case here, and ImgAlt gets it further down, and both then
    // read as off.
    p.Bouton = QStringLiteral("Vrai");
    p.ImgAlt = QStringLiteral("vrai");
    p.Verif = QStringLiteral("vrai");
    ExerciseView v = computeView(p);
    EXPECT_TRUE(v.helpWarningShown);
    EXPECT_TRUE(v.tooltipListEnabled);
    EXPECT_FALSE(v.verify);
    // The warning belongs to a help button that has no document. Giving it a path removes the
    // warning while the button stays on.
    p.DocumentBouton = QStringLiteral("C:\\doc.pdf");
    p.ImgAlt = QStringLiteral("Vrai");
    v = computeView(p);
    EXPECT_TRUE(v.helpButton);
    EXPECT_FALSE(v.helpWarningShown);
    EXPECT_FALSE(v.imgAlt);
}

TEST(ExerciseView, ThumbnailTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img")));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("img/chat.png"))));
    // A link to a picture elsewhere shows nothing of it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("img/chat.png")),
                            dir.filePath(QStringLiteral("img/lien.png"))));
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    p.strFolderName = dir.path();
    struct Case {
        const char* file;
        ThumbnailKind kind;
        const char* word;
    };
    // The sound, video and text names have no file on disk here, so their kind comes from the name
    // alone. A picture needs a real file in img, which is why the absent one and the link give
    // None.
    const Case cases[] = {
        {"son.mp3", ThumbnailKind::Audio, "Audio"},
        {"SON.MP3", ThumbnailKind::Audio, "Audio"},
        {"film.flv", ThumbnailKind::Video, "Vidéo"},
        {"film.mp4", ThumbnailKind::Video, "Vidéo"},
        {"Bonjour$$FFFFFF$$000000.htm", ThumbnailKind::Text, "Texte"},
        {"chat.png", ThumbnailKind::Picture, "Image"},
        {"absent.png", ThumbnailKind::None, nullptr},
        {"lien.png", ThumbnailKind::None, nullptr},
        {"", ThumbnailKind::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Thumbnail t = ComputeThumbnail(p, {QString(), c.file, QStringLiteral("nom")});
        EXPECT_EQ(t.kind, c.kind);
        // A row without a word expects nothing to show, so caption and tooltip must both be empty.
        if (c.word) {
            EXPECT_EQ(t.caption, "nom");
            EXPECT_EQ(t.toolTip, QStringLiteral("<c>") + QString::fromUtf8(c.word) + kCrLf + "nom");
        } else {
            EXPECT_TRUE(t.caption.isEmpty());
            EXPECT_TRUE(t.toolTip.isEmpty());
        }
    }
    const Thumbnail picture_thumb = ComputeThumbnail(p, {QString(), "chat.png", "nom"});
    // The thumbnail hands over the picture at its own size, neither enlarged nor reduced.
    EXPECT_EQ(picture_thumb.picture.size(), QSize(4, 4));
}

TEST(ExerciseView, AddCommandsFollowTheTableFill) {
    // Both sides of the limit: at 23 rows one more object fits, at 24 the table is full and the
    // commands go off.
    for (int rows : {23, 24}) {
        ExerciseProject p;
        p.strFolderName = QStringLiteral("/tmp/x");
        for (int i = 0; i < rows; ++i)
            p.MobileObjects.append({"s", "a.mp3", "n"});
        EXPECT_EQ(computeView(p).addCommandsEnabled, rows < 24) << rows;
    }
}

TEST(ExerciseEditorChecks, FirstMissingSettingOnly) {
    struct Case {
        const char* folder;
        const char* image;
        const char* page;
        const char* shown;
        const char* message; // nullptr: all present
        int tab;
        int frame;
    };
    // The settings are checked in the order folder, reference picture, page name, shown title, and
    // the first gap hides the later ones. A page path that ends in a separator or in a bare ".htm"
    // counts as having no name, with either kind of separator. "p.htm" without a folder passes.
    const Case cases[] = {
        {"", "", "", "", "Vous n'avez pas précisé de dossier de travail !", 0, 0},
        {"C:\\w", "", "", "", "Vous n'avez pas sélectionné l'image de référence !", 0, 1},
        {"C:\\w", "a.jpg", "C:\\w\\.htm", "T",
         "Vous n'avez pas précisé le nom du fichier de votre page Web !", 1, 2},
        {"C:\\w", "a.jpg", "C:\\w\\", "T", "Vous n'avez pas précisé le nom du fichier de votre page Web !", 1,
         2},
        {"C:\\w", "a.jpg", "C:\\w\\p.htm", "", "Vous n'avez pas précisé le titre à afficher sur la page !", 2,
         3},
        {"/w", "a.jpg", "/w/.htm", "T", "Vous n'avez pas précisé le nom du fichier de votre page Web !", 1,
         2},
        {"/w", "a.jpg", "/w/p.htm", "T", nullptr, 0, 0},
        {"C:\\w", "a.jpg", "p.htm", "T", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        ExerciseProject p;
        p.strFolderName = c.folder;
        p.OrigImageFile = c.image;
        p.PageWeb = c.page;
        p.strAffiche = c.shown;
        const auto missing = FirstMissingSetting(p);
        SCOPED_TRACE(c.page);
        // Must be an ASSERT, since the lines below dereference the result; tab and frame are not
        // compared when nothing is missing.
        ASSERT_EQ(missing.has_value(), c.message != nullptr);
        if (!missing) continue;
        EXPECT_EQ(missing->message, QString::fromUtf8(c.message));
        EXPECT_EQ(missing->tab, c.tab);
        EXPECT_EQ(missing->frame, c.frame);
    }
}

TEST(ExerciseEditorChecks, CloseDecisions) {
    EXPECT_FALSE(NeedsSaveQuestion(true));
    EXPECT_TRUE(NeedsSaveQuestion(false));
    struct Case {
        SaveAnswer answer;
        bool saved;
        bool closes;
    };
    // The save result matters only after Yes. No and Dismissed close without saving, and Cancel
    // keeps the window open.
    const Case cases[] = {{SaveAnswer::Yes, true, true},
                          {SaveAnswer::Yes, false, false}, // cancelled or failed save keeps the work
                          {SaveAnswer::No, false, true},
                          {SaveAnswer::Cancel, false, false},
                          {SaveAnswer::Dismissed, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MayCloseAfterAnswer(c.answer, c.saved), c.closes);
}

TEST(FixedPreview, MarkupToText) {
    struct Case {
        const char* in;
        QString out;
    };
    // Only the exact forms are handled: "<br />" becomes a line break, and lower-case b, i and u
    // tags are dropped. "<br>", which computeView does convert, stays here, as do capitals, other
    // tags and entities.
    const Case cases[] = {
        {"un<br />deux", "un" + kCrLf + "deux"},
        {"<b>gras</b> <i>it</i> <u>sou</u>", "gras it sou"},
        {"a<br>b <B>c</B> <span>d</span> &amp;", "a<br>b <B>c</B> <span>d</span> &amp;"},
    };
    for (const Case& c : cases) {
        // Held in a variable because MarkupToText rewrites its argument as well as returning the
        // result.
        QString text = QString::fromUtf8(c.in);
        EXPECT_EQ(MarkupToText(text), c.out);
        EXPECT_EQ(text, c.out); // also left in the argument
    }
}

TEST(FixedPreview, FitIntoTheBox) {
    // The larger side is brought down to 120 and the other follows, with fractions cut off: 25x240
    // halves to 12.5 and gives 12, and 1000x1005 gives 119.4 and so 119. Smaller pictures are not
    // enlarged, and an empty size stays empty without a division by zero.
    const std::pair<QSize, QSize> cases[] = {
        {{200, 300}, {80, 120}},  {{300, 150}, {120, 60}}, {{25, 240}, {12, 120}},
        {{100, 100}, {100, 100}}, {{0, 0}, {0, 0}},        {{1000, 1005}, {119, 120}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FitFixedImagePreview(in), out) << in.width() << "x" << in.height();
}

TEST(FixedPreview, Layout) {
    QTemporaryDir dir;
    ExerciseProject p;
    p.FileGate.beginNew();
    p.strFolderName = dir.path();
    QDir().mkpath(dir.path() + "/img");
    QImage photo(200, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(dir.path() + "/img/photo.jpg", "JPG"));
    p.ValLargeur = QStringLiteral("700");
    p.ValHauteur = QStringLiteral("350");
    p.PageWidth = 700;
    // Each row holds content, left, top and kind. A text row packs its text and colour into the
    // first column, parted by two backslashes.
    p.FixedObjects.append({"Salut<br />toi\\\\FF0000\\\\9", "350", "100", "txt"});
    p.FixedObjects.append({"photo.jpg", "0", "0", "img"});
    p.FixedObjects.append({"s.mp3", "70", "35", "aud"});
    p.FixedObjects.append({"v.mp4", "0", "0", "vid"});
    p.FixedObjects.append({"x", "0", "0", "TXT"});
    const QSizeF preview(kPreviewWidthPx, kPreviewWidthPx / 2);
    const auto layout = LayoutFixedObjects(p, preview);
    ASSERT_EQ(layout.size(), 4u); // the capitalised kind draws nothing
    // Preview pixels per page pixel. Positions and sizes are given for a 700-wide page, so a left
    // of 350 lands at half the preview width.
    const double s = kPreviewWidthPx / 700;
    EXPECT_EQ(layout[0].text, "Salut" + kCrLf + "toi");
    EXPECT_EQ(layout[0].color, QColor(255, 0, 0));
    EXPECT_NEAR(layout[0].pointSize, 3.77, 0.01);
    EXPECT_NEAR(layout[0].rect.left(), kPreviewWidthPx / 2, 1e-9);
    EXPECT_NEAR(layout[0].rect.top(), 100 * s, 1e-9);
    // The picture itself keeps its full size; only its rectangle shrinks, first to 80x120 by the
    // fit into the 120 box and then by the scale.
    EXPECT_EQ(layout[1].picture.size(), QSize(200, 300));
    EXPECT_NEAR(layout[1].rect.width(), 80 * s, 1e-9);
    EXPECT_NEAR(layout[1].rect.height(), 120 * s, 1e-9);
    EXPECT_NEAR(layout[2].rect.left(), 70 * s, 1e-9);
    // Sounds and videos have no size of their own in the row, so they get fixed boxes in page
    // pixels: a sound is 120 by 16, and a video is 90 high.
    EXPECT_NEAR(layout[2].rect.width(), 120 * s, 1e-9);
    EXPECT_NEAR(layout[2].rect.height(), 16 * s, 1e-9);
    EXPECT_NEAR(layout[3].rect.height(), 90 * s, 1e-9);
    EXPECT_EQ(layout[3].index, 3);
}

} // namespace
