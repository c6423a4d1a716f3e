// The exercise page run over a sample working folder: what it lays out in
// html, when it asks about missing places, and how the reference picture is
// published. Pictures are read back with Qt's own readers.

#include "exercise/pagegen/createexercisepage.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "shell/appstate.h"

#include "damagedpictures.h"
#include "exercisefixtures.h"
#include "platform/filewrite.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace vellumo;
using exercise::CreateExerciseWebPage;
using exercise::ExerciseProject;
using exercise::ExerciseWebPageResult;
using shell::ScriptedMessages;

namespace {

const QStringList kElementNames = {"ptrouge.gif",
                                   "cursor.gif",
                                   "schatten.png",
                                   "schatten2.png",
                                   "jquery_min.js",
                                   "wz_tooltip.js",
                                   "mediaelement.js",
                                   "mediaelement.css",
                                   "player.swf",
                                   "mediaelement-fr.js",
                                   "controls-wmp-bg.png",
                                   "background.png",
                                   "bigplay.png",
                                   "bigplay.svg",
                                   "controls.png",
                                   "controls.svg",
                                   "controls-playlist.png",
                                   "controls-ted.png",
                                   "controls-wmp.png",
                                   "loading.gif"};

class CreateExercisePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }
    void SetUp() override {
        ASSERT_TRUE(shell::EncoderLibraryState().loaded) << qPrintable(shell::EncoderLibraryState().error);
        ASSERT_TRUE(QDir().mkpath(elements()));
        for (const QString& name : kElementNames) {
            QFile file(elements() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
    }
    QString elements() const { return m_dir.path() + "/elements"; }
    QString work() const { return m_dir.path() + "/travail"; }

    // One run, answering the questions in order (the browser question last).
    ExerciseWebPageResult run(ExerciseProject& p, std::deque<int> answers, ScriptedMessages* seen = nullptr) {
        ScriptedMessages local;
        ScriptedMessages& script = seen ? *seen : local;
        script.answers = std::move(answers);
        shell::ScopedMessageService service(&script);
        exercise::ExerciseWebPageOptions options;
        options.elementsFolder = elements();
        options.openPage = [this](const QString& page) { m_opened << page; };
        return CreateExerciseWebPage(p, options);
    }

    QStringList htmlTree() const {
        QStringList names;
        const QDir html(work() + "/html");
        QDirIterator it(html.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << html.relativeFilePath(it.next());
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
    QStringList m_opened;
};

} // namespace

TEST_F(CreateExercisePage, HtmlTreeOfTheFixture) {
    const QStringList common = {"img/arbre.png",  "img/carte.png",   "img/cursor.gif",   "img/maison.png",
                                "img/nuage.png",  "img/ptrouge.gif", "img/schatten.png", "img/schatten2.png",
                                "img/soleil.png", "jquery_min.js",   "mon_exercice.htm", "mon_exercice.js",
                                "soleil.htm",     "wz_tooltip.js"};
    QStringList withMedia = common;
    withMedia << "media/cloche.mp3"
              << "media/cloche.ogg"
              << "mediaelement.js"
              << "mediaelement.css"
              << "mediaelement-fr.js"
              << "player.swf";
    for (const QString& picture : kElementNames.mid(10))
        withMedia << "img/" + picture;
    withMedia.sort();
    const struct {
        bool media;
        QStringList expected;
    } cases[] = {{false, common}, {true, withMedia}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media ? "media" : "no media");
        QDir(work()).removeRecursively();
        ExerciseProject p;
        vellumo::testing::ExerciseFixtureOptions options;
        options.media = c.media;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work(), options));
        ScriptedMessages seen;
        const ExerciseWebPageResult result = run(p, {shell::AnswerYes}, &seen);
        EXPECT_EQ(result.outcome, ExerciseWebPageResult::Outcome::Written) << qPrintable(result.message);
        EXPECT_EQ(htmlTree(), c.expected);
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_EQ(seen.messages[0].prompt,
                  "La page Web " + work() + "/html/mon_exercice.htm" +
                      " a été créée.\rVoulez-vous lancer le navigateur pour voir la page ?");
        EXPECT_EQ(p.strConsigne, "Place les objets.<br>Bon travail !");
        // A second run replaces the first's files and adds none.
        run(p, {shell::AnswerNo});
        EXPECT_EQ(htmlTree(), c.expected);
    }
    EXPECT_EQ(m_opened.size(), 2);
}

TEST_F(CreateExercisePage, RefusalsAndUnwritablePage) {
    ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    p.strFolderName.clear();
    ScriptedMessages seen;
    EXPECT_EQ(run(p, {}, &seen).outcome, ExerciseWebPageResult::Outcome::NoWorkFolder);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].prompt, "Le dossier de travail n'est pas défini.");
    EXPECT_FALSE(QDir(work() + "/html").exists());

    // A folder standing where the page goes: reported, no success question.
    p.strFolderName = work();
    ASSERT_TRUE(QDir().mkpath(work() + "/html/mon_exercice.htm"));
    ScriptedMessages failed;
    EXPECT_EQ(run(p, {shell::AnswerYes}, &failed).outcome, ExerciseWebPageResult::Outcome::WriteFailed);
    ASSERT_EQ(failed.messages.size(), 1u);
    EXPECT_TRUE(failed.messages[0].prompt.startsWith("La page Web n'a pas pu être créée"));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(CreateExercisePage, PlaceCheck) {
    const struct {
        const char* placesX;
        const char* verif;
        int answer; // to the place question; 0 when none is expected
        ExerciseWebPageResult::Outcome outcome;
        const char* verifAfter;
    } cases[] = {
        {"", "Vrai", shell::AnswerYes, ExerciseWebPageResult::Outcome::Written, "Faux"},
        {"-1,-1,-1,-1", "Vrai", shell::AnswerNo, ExerciseWebPageResult::Outcome::Cancelled, "Vrai"},
        {"-1,-1,5,9", "Vrai", 0, ExerciseWebPageResult::Outcome::Written, "Vrai"},
        {"", "Faux", 0, ExerciseWebPageResult::Outcome::Written, "Faux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.placesX) + " " + c.verif);
        QDir(work()).removeRecursively();
        ExerciseProject p;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
        p.PlacesX = c.placesX;
        p.Verif = c.verif;
        ScriptedMessages seen;
        std::deque<int> answers;
        if (c.answer) answers.push_back(c.answer);
        answers.push_back(shell::AnswerNo);
        const ExerciseWebPageResult result = run(p, answers, &seen);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(p.Verif, c.verifAfter);
        const bool asked =
            !seen.messages.empty() && seen.messages[0].prompt.startsWith("Vous avez opté poour");
        EXPECT_EQ(asked, c.answer != 0);
        // Cancelled: the copies stay, no page is written.
        EXPECT_TRUE(QFile::exists(work() + "/html/img/arbre.png"));
        EXPECT_EQ(QFile::exists(work() + "/html/mon_exercice.htm"),
                  c.outcome == ExerciseWebPageResult::Outcome::Written);
        if (c.outcome == ExerciseWebPageResult::Outcome::Cancelled) {
            EXPECT_EQ(seen.messages.back().prompt, "La création de la page a été annulée.");
        }
    }
}

TEST_F(CreateExercisePage, ReferencePicture) {
    QImage source(140, 80, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(40 + x, 100 + y, 200));
    const struct {
        const char* file;
        bool contours;
        const char* published;
        QByteArray format;
    } cases[] = {
        {"Fond.gif", false, "fond.gif", "gif"},
        {"Fond.jpeg", false, "fond.png", "png"},
        {"Fond.bmp", true, "fond.png", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.contours ? " contours" : ""));
        QDir(work()).removeRecursively();
        ExerciseProject p;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
        const QString path = work() + "/img/" + c.file;
        if (QByteArray(c.file).endsWith(".gif")) {
            // Qt writes no GIF: a 1 x 1 picture as bytes.
            QFile gif(path);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(
                QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001"
                                    "000002024401003b"));
        } else {
            ASSERT_TRUE(source.save(path));
        }
        p.OrigImageFile = work() + "/absent.png"; // gone: the work copy in img is used
        p.ImageFile = c.file;
        p.PageWidth = 70; // the picture is twice the page's size
        p.Placement = c.contours ? "Vrai" : "Faux";
        p.PlacesX = "10,30,-1,-1";
        p.PlacesY = "5,25,-1,-1";
        const ExerciseWebPageResult result = run(p, {shell::AnswerNo});
        ASSERT_EQ(result.referencePath, work() + "/html/img/" + c.published);
        QImageReader reader(result.referencePath);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(result.contoursDrawn, c.contours);
        if (QByteArray(c.file).endsWith(".gif") && !c.contours) {
            QFile a(path), b(result.referencePath);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
            continue;
        }
        const QImage original = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QImage published = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(published.size(), original.size());
        // The place (10,5)-(30,25) scaled by 2: edges on x 20 and 60, y 10 and 50.
        const QRect place(QPoint(20, 10), QPoint(60, 50));
        int inverted = 0;
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                const QRgb before = original.pixel(x, y) & 0xffffff, after = published.pixel(x, y) & 0xffffff;
                const bool edge = place.contains(x, y) && !place.adjusted(1, 1, -1, -1).contains(x, y);
                if (!c.contours || !edge) {
                    ASSERT_LE(qAbs(qRed(before) - qRed(after)) + qAbs(qGreen(before) - qGreen(after)), 24)
                        << x << "," << y; // jpeg loses a little
                    continue;
                }
                if (after == (~before & 0xffffff)) {
                    ++inverted;
                } else {
                    ASSERT_EQ(after, before) << x << "," << y;
                }
            }
        if (c.contours) {
            EXPECT_GT(inverted, 40); // dotted: a third to a half of the 160 edge pixels
        }
    }
}

// A reference picture whose source is damaged while its copy in img is
// whole: no page, and the author is told of the file that was read, the
// source, not of its whole copy.
TEST_F(CreateExercisePage, ADamagedReferenceIsNamedByTheFileRead) {
    ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    const QString source = m_dir.path() + "/sources/carte.bmp";
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/sources"));
    ASSERT_TRUE(vellumo::testing::WritePicture(source, vellumo::testing::PictureDamage::CutBmp));
    p.OrigImageFile = source;
    ASSERT_TRUE(QFile::exists(work() + "/img/" + p.ImageFile));
    ScriptedMessages seen;
    const ExerciseWebPageResult result = run(p, {}, &seen);
    EXPECT_EQ(result.outcome, ExerciseWebPageResult::Outcome::NoReferencePicture);
    ASSERT_FALSE(seen.messages.empty());
    const QString told = seen.messages.back().prompt;
    EXPECT_TRUE(told.contains("\r\n" + QDir::toNativeSeparators(source) + "\r\n")) << told.toStdString();
    EXPECT_FALSE(told.contains("\r\n" + p.ImageFile + "\r\n")) << told.toStdString();
}

// A working folder received with files that are not what their rows say:
// none reaches the page, an earlier copy of them leaves it, and the author
// is told which.
TEST_F(CreateExercisePage, NeverPublishesAFileThatFailsItsCheck) {
    ExerciseProject p;
    vellumo::testing::ExerciseFixtureOptions options;
    options.media = true;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work(), options));
    ASSERT_TRUE(vellumo::testing::WritePicture(work() + "/img/notes.png",
                                               vellumo::testing::PictureDamage::TextAsJpeg));
    ASSERT_TRUE(
        vellumo::testing::WritePicture(work() + "/img/coupee.bmp", vellumo::testing::PictureDamage::CutBmp));
    ASSERT_TRUE(vellumo::testing::writeBytes(work() + "/media/secret.mp3", "pas un son"));
    p.MobileObjects.append({work() + "/img/notes.png", "notes.png", "notes"});
    p.MobileObjects.append({work() + "/img/coupee.bmp", "coupee.bmp", "coupee"});
    p.MobileObjects.append({work() + "/media/secret.mp3", "secret.mp3", "secret"});
    ASSERT_TRUE(QDir().mkpath(work() + "/html/img"));
    ASSERT_TRUE(vellumo::testing::writeBytes(work() + "/html/img/notes.png",
                                             QByteArray("publiée par une version précédente")));
    ScriptedMessages seen;
    const ExerciseWebPageResult result = run(p, {}, &seen);
    EXPECT_EQ(result.outcome, ExerciseWebPageResult::Outcome::Written) << qPrintable(result.message);
    for (const char* name : {"img/notes.png", "img/coupee.bmp", "media/secret.mp3"})
        EXPECT_FALSE(QFile::exists(work() + "/html/" + name)) << name;
    EXPECT_TRUE(QFile::exists(work() + "/html/img/arbre.png"));
    EXPECT_TRUE(QFile::exists(work() + "/html/media/cloche.mp3"));
    EXPECT_EQ(result.refused.size(), 3);
    const bool told = std::any_of(seen.messages.begin(), seen.messages.end(), [](const auto& m) {
        return m.prompt.contains("n'ont pas été copiés dans la page Web") && m.prompt.contains("notes.png") &&
               m.prompt.contains("secret.mp3");
    });
    EXPECT_TRUE(told);
}

// The help document is published only under a name of its own: a hidden
// file of the working folder (a home folder's settings) and the project file
// are never put beside the page, and a name that the page, its script or an
// element file has, on a disk that ignores letter case and trailing dots,
// takes a numbered name that the help button follows.
TEST_F(CreateExercisePage, HelpDocumentIsPublishedOnlyUnderANameOfItsOwn) {
    struct Case {
        const char* name;
        const char* published; // "" when nothing may be published
    } cases[] = {{".profile", ""},
                 {"exercice.vpd", ""},
                 {"mon_exercice.htm", ""},
                 {"mon_exercice.js", "mon_exercice_2.js"},
                 {"Mon Exercice.htm.", "mon_exercice_2.htm"},
                 {"jquery_min.js", "jquery_min_2.js"},
                 {"WZ_Tooltip.js", "wz_tooltip_2.js"},
                 {"aide.txt", "aide.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work()).removeRecursively();
        ExerciseProject p;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
        p.ProjectName = "exercice.vpd";
        p.Bouton = "Vrai";
        p.DocumentBouton = "/ailleurs/" + QString::fromUtf8(c.name);
        p.DocumentOrigBouton = QString::fromUtf8(c.name);
        ASSERT_TRUE(vellumo::testing::writeBytes(work() + "/" + c.name, "contenu privé"));
        run(p, {shell::AnswerNo});
        const QStringList tree = htmlTree();
        for (const char* element : {"jquery_min.js", "wz_tooltip.js"})
            EXPECT_EQ(vellumo::testing::fileBytes(work() + "/html/" + element), element);
        if (*c.published) {
            EXPECT_EQ(vellumo::testing::fileBytes(work() + "/html/" + c.published), "contenu privé");
            EXPECT_TRUE(vellumo::testing::fileBytes(work() + "/html/mon_exercice.htm")
                            .contains("Affich('" + QByteArray(c.published) + "')"));
        } else {
            // The page's own files are there, and are the page's.
            if (!QString::fromUtf8(c.name).startsWith("mon_exercice")) {
                EXPECT_FALSE(QFile::exists(work() + "/html/" + c.name));
            }
            EXPECT_NE(vellumo::testing::fileBytes(work() + "/html/mon_exercice.htm"), "contenu privé");
            EXPECT_NE(vellumo::testing::fileBytes(work() + "/html/mon_exercice.js"), "contenu privé");
        }
    }
}

// A page name that is only a folder is refused as the presentation refuses
// it, before anything is written.
TEST_F(CreateExercisePage, PageNameEndingInASlashIsRefused) {
    ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    p.PageWeb = work() + "/html/";
    ScriptedMessages seen;
    EXPECT_NE(run(p, {}, &seen).outcome, ExerciseWebPageResult::Outcome::Written);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].prompt, "Le nom du fichier de page Web n'est pas défini !");
    EXPECT_FALSE(QFile::exists(work() + "/html/.htm"));
    EXPECT_FALSE(QDir(work() + "/html").exists());
}

// Each page folder that is a link to a folder elsewhere: refused with a
// message, and nothing is written there.
TEST_F(CreateExercisePage, PageFolderLinksAreRefused) {
    for (const char* linked : {"html", "html/img", "html/media"}) {
        SCOPED_TRACE(linked);
        QDir(work()).removeRecursively();
        ExerciseProject p;
        vellumo::testing::ExerciseFixtureOptions options;
        options.media = true;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work(), options));
        const QString outside = m_dir.path() + "/ailleurs_" + QString::fromLatin1(linked).replace('/', '_');
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString link = work() + "/" + linked;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(outside, link));
        ScriptedMessages seen;
        EXPECT_EQ(run(p, {shell::AnswerYes}, &seen).outcome, ExerciseWebPageResult::Outcome::WriteFailed);
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_TRUE(seen.messages[0].prompt.contains("n'est pas un vrai sous-dossier du dossier de travail"));
        EXPECT_TRUE(QDir(outside).isEmpty());
    }
}

// On a full disk the exercise page says so, as the presentation page does,
// and the page already there stays.
TEST_F(CreateExercisePage, FullDiskSaysSo) {
    ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    const ExerciseWebPageResult first = run(p, {shell::AnswerNo});
    ASSERT_EQ(first.outcome, ExerciseWebPageResult::Outcome::Written);
    const QByteArray before = vellumo::testing::fileBytes(first.pagePath);
    const QByteArray script = vellumo::testing::fileBytes(first.scriptPath);
    ASSERT_FALSE(before.isEmpty());
    p.strTitre = "Nouveau titre";
    // Every write fails, then only the script's (the disk fills up between
    // the page and its script): the former page stays whole, never the new
    // page beside the former script.
    for (const QString& onlyFor : {QString(), QStringLiteral(".js")}) {
        SCOPED_TRACE(onlyFor.toStdString());
        platform::testing::InjectWriteFailure(ENOSPC, onlyFor);
        const ExerciseWebPageResult full = run(p, {shell::AnswerNo});
        platform::testing::InjectWriteFailure(0);
        EXPECT_EQ(full.outcome, ExerciseWebPageResult::Outcome::WriteFailed);
        EXPECT_TRUE(full.message.startsWith(
            QString::fromUtf8("La page Web n'a pas pu être créée entièrement\u00A0: le disque est plein.")))
            << qPrintable(full.message);
        EXPECT_EQ(vellumo::testing::fileBytes(first.pagePath), before);
        EXPECT_EQ(vellumo::testing::fileBytes(first.scriptPath), script);
    }
}

// Each text object's frame is a file of its own: never the page itself,
// never another object's under another letter case, never too long a name.
// A frame that cannot be written is told with the page's other files.
TEST_F(CreateExercisePage, EachTextObjectHasAFrameFileOfItsOwn) {
    ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    const QString longTitle(300, u'x');
    const struct {
        QString title, text, frame;
    } texts[] = {
        {"Mon Exercice", "Mer", "mon_exercice_2.htm"},
        {"soleil", "Lune", "soleil_2.htm"},
        {longTitle, "Long", QString(64, u'x') + ".htm"},
        {".htm", "Cache", "_htm.htm"}, // never a hidden frame
    };
    for (const auto& t : texts)
        p.MobileObjects.append({t.text + "$$FFFFCC$$800000.htm", t.text + "$$FFFFCC$$800000.htm", t.title});
    ASSERT_EQ(run(p, {shell::AnswerNo}).outcome, ExerciseWebPageResult::Outcome::Written);
    const QString html = work() + "/html/";
    const QByteArray script = vellumo::testing::fileBytes(html + "mon_exercice.js");
    EXPECT_TRUE(vellumo::testing::fileBytes(html + "soleil.htm").contains("<p>Soleil</p>"));
    EXPECT_TRUE(script.contains(R"(src="soleil.htm")")) << script.toStdString();
    for (const auto& t : texts) {
        EXPECT_TRUE(vellumo::testing::fileBytes(html + t.frame).contains("<p>" + t.text.toUtf8() + "</p>"))
            << t.frame.toStdString();
        EXPECT_TRUE(script.contains(R"(src=")" + t.frame.toUtf8() + '"')) << t.frame.toStdString();
    }
    // The page is still the page, not a frame written over it.
    EXPECT_TRUE(vellumo::testing::fileBytes(html + "mon_exercice.htm").contains(R"(src="mon_exercice.js")"));

    // A frame that cannot be written is not passed over in silence.
    QFile::remove(html + "soleil_2.htm");
    ASSERT_TRUE(QDir().mkpath(html + "soleil_2.htm"));
    ScriptedMessages seen;
    EXPECT_EQ(run(p, {shell::AnswerNo}, &seen).outcome, ExerciseWebPageResult::Outcome::WriteFailed);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].prompt.contains("soleil_2.htm")) << qPrintable(seen.messages[0].prompt);
}

// The author's own exercise, its help document and a picture object's
// source outside the working folder: edited at their sources after the
// opening, the next page shows them as they are now, without a new
// opening; a file of the working folder that is not their copy is never
// replaced by them.
TEST_F(CreateExercisePage, SourcesEditedSinceTheOpeningReachTheNextPage) {
    const QString home = m_dir.path() + "/maison";
    const QString help = home + "/Documents/aide.txt", branch = home + "/Images/branche.png";
    ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
    ASSERT_TRUE(vellumo::testing::writeBytes(help, "version 1"));
    const auto picture = [](const QString& path, QSize size, QColor colour) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(path);
    };
    ASSERT_TRUE(picture(branch, {40, 30}, Qt::darkGreen));

    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work()));
    ASSERT_EQ(made.MobileObjects[0].File, "Arbre.png");
    made.Bouton = "Vrai";
    made.DocumentBouton = help;
    made.DocumentOrigBouton = "aide.txt";
    made.MobileObjects[0].Source = branch;
    made.FileGate.choose(help);
    made.FileGate.choose(branch);
    ASSERT_TRUE(QFile::copy(help, work() + "/aide.txt"));
    ASSERT_TRUE(QFile::remove(work() + "/img/Arbre.png"));
    ASSERT_TRUE(QFile::copy(branch, work() + "/img/Arbre.png"));
    const QString file = work() + "/paysage.vpd";
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));

    ExerciseProject p;
    {
        ScriptedMessages quiet;
        shell::ScopedMessageService service(&quiet);
        shell::appState().StartupProjectPath = file;
        ASSERT_TRUE(exercise::DD_Declarations::OpenProject(p));
        EXPECT_TRUE(quiet.messages.empty()) << qPrintable(quiet.messages[0].prompt);
    }
    run(p, {shell::AnswerNo});
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/html/aide.txt"), "version 1");
    EXPECT_EQ(QImage(work() + "/html/img/arbre.png").size(), QSize(40, 30));

    ASSERT_TRUE(vellumo::testing::writeBytes(help, "version 2"));
    ASSERT_TRUE(picture(branch, {50, 20}, Qt::red));
    run(p, {shell::AnswerNo});
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/html/aide.txt"), "version 2");
    EXPECT_EQ(QImage(work() + "/html/img/arbre.png").size(), QSize(50, 20));

    // A file the author put in place of the copy is theirs: kept.
    ASSERT_TRUE(vellumo::testing::writeBytes(work() + "/aide.txt", "mon propre texte"));
    ASSERT_TRUE(vellumo::testing::writeBytes(help, "version 3"));
    run(p, {shell::AnswerNo});
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/aide.txt"), "mon propre texte");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/html/aide.txt"), "mon propre texte");
}
