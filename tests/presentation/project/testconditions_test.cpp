/*
 * Checks the tests a project must pass before its page can be made, and the measuring of its
 * picture. The first part removes settings from a complete project and compares the message, the
 * number given to the view, and the tab and signal derived from that number. The second part
 * measures real and absent pictures and checks which wording the user gets. That wording depends
 * on the project's file gate, so each test starts the gate before it uses the project.
 */
#include "presentation/project/measureimagefile.h"
#include "presentation/project/testconditions.h"

#include "shell/messages.h"
#include "shell/pictures.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
using namespace vellumo::shell;

namespace {

// Stores each number it is given, so a test sees both the value and how often the check reported.
struct ConditionsView : PresentationEditorView {
    std::vector<int> checks;
    void clearEditorView() override {}
    void refreshEditor() override {}
    QRect editorFrame() const override { return {}; }
    void pageConditionsChecked(int missing) override { checks.push_back(missing); }
};

// A project that passes every check; each case then takes something away from it.
void fillSettings(PresentationProject& p) {
    p.strFolderName = "/home/anne/visite";
    p.OrigImageFile = "/home/anne/photos/Plan.png";
    p.PageWeb = "/home/anne/visite/visite.htm";
    p.strAffiche = "Visite du château";
}

} // namespace

TEST(TestConditions, ReportsOnlyTheFirstMissingSetting) {
    struct Case {
        const char* name;
        void (*unset)(PresentationProject&);
        // The condition reported as missing, or -1 when nothing is. The same number is the input
        // for the tab and signal lookups.
        int missing;
        const char* message;
        int tab, signal;
    };
    // The first failing case lacks both folder and title but expects only the folder, which fixes
    // the order of the checks. A page path counts as unnamed when nothing stands before .htm, with
    // slashes or with the backslashes of older paths; a name without an extension is accepted.
    const Case cases[] = {
        {"all set", [](PresentationProject&) {}, -1, "", -1, -1},
        {"folder and title", [](PresentationProject& p) { p.strFolderName.clear(), p.strAffiche.clear(); },
         ConditionWorkFolder, "Le dossier de travail n'est pas défini.", 0, 0},
        {"picture", [](PresentationProject& p) { p.OrigImageFile.clear(); }, ConditionReferencePicture,
         "L'image de référence n'a pas été définie.", 0, 1},
        {"page empty", [](PresentationProject& p) { p.PageWeb.clear(); }, ConditionPageName,
         "Le nom du fichier de page Web n'est pas défini !", 1, 2},
        {"page .htm alone", [](PresentationProject& p) { p.PageWeb = "/home/anne/visite/.htm"; },
         ConditionPageName, "Le nom du fichier de page Web n'est pas défini !", 1, 2},
        {"page older path", [](PresentationProject& p) { p.PageWeb = "C:\\Mes Pages\\.htm"; },
         ConditionPageName, "Le nom du fichier de page Web n'est pas défini !", 1, 2},
        {"page without extension", [](PresentationProject& p) { p.PageWeb = "/home/anne/visite/page"; }, -1,
         "", -1, -1},
        {"title", [](PresentationProject& p) { p.strAffiche.clear(); }, ConditionPageTitle,
         "Le titre à afficher sur la page Web n'est pas défini !", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationProject p;
        p.FileGate.beginNew(); // a project made here
        fillSettings(p);
        c.unset(p);
        ConditionsView view;
        p.setEditorView(&view);
        ScriptedMessages script;
        ScopedMessageService use(&script);

        EXPECT_EQ(TestConditions(p), c.missing < 0);
        // The view is told exactly once in every case, also with -1 when all is set, so that it
        // can take back an earlier mark.
        EXPECT_EQ(view.checks, std::vector<int>{c.missing});
        EXPECT_EQ(ConditionTab(c.missing), c.tab);
        EXPECT_EQ(ConditionSignal(c.missing), c.signal);
        if (c.missing < 0) {
            EXPECT_TRUE(script.messages.empty());
            // With nothing missing there is no message to look at, and reading messages[0] below
            // would go past the end of the list.
            continue;
        }
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(script.messages[0].buttons, ButtonsOk);
        EXPECT_EQ(script.messages[0].icon, IconCritical);
        EXPECT_EQ(script.messages[0].title, "Vellumo");
    }
}

TEST(MeasureImageFile, StoresTheSizeAsDecimalTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(QImage(12, 9, QImage::Format_RGB32).save(dir.filePath("plan.png")));
    ScriptedMessages script;
    ScopedMessageService use(&script);
    PresentationProject p;
    p.FileGate.beginNew(); // a project made here
    // Neither the picture's size nor zero, so both calls below must really write the fields.
    p.ValLargeur = "800";
    p.ValHauteur = "600";

    EXPECT_EQ(CT_Declarations::MeasureImageFile(p, dir.filePath("plan.png")), QSize(12, 9));
    EXPECT_EQ(p.ValLargeur, "12");
    EXPECT_EQ(p.ValHauteur, "9");

    // A failed measurement stores 0 and does not leave the 12 and 9 of the picture before.
    CT_Declarations::MeasureImageFile(p, dir.filePath("absent.png"));
    EXPECT_EQ(p.ValLargeur, "0");
    EXPECT_EQ(p.ValHauteur, "0");
    // One message for two calls: the successful one says nothing.
    ASSERT_EQ(script.messages.size(), 1u);
}

// A picture the gate did not open is told missing where the author may look
// herself (a folder of her own project: a project made here, the folder of
// its file); anywhere else it is told as not read, the same whether it is
// missing or not the project's own.
TEST(MeasureImageFile, TellsMissingOnlyInTheProjectsOwnFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cours/img")) && QDir().mkpath(dir.filePath("ailleurs")));
    // This picture exists and could be read, so the size of 0 by 0 expected for it below comes
    // from the gate and not from a missing file.
    ASSERT_TRUE(QImage(12, 9, QImage::Format_RGB32).save(dir.filePath("ailleurs/prive.png")));
    const QString missing = QStringLiteral("Fichier image d'origine :\r\n%1\r\n introuvable !");
    const struct {
        const char* name;
        // Decides how the gate is started: for a new project, or with the folder and path of an
        // opened project file.
        bool made; // a project made here; else one opened from cours/cours.vpb
        const char* picture;
        bool toldMissing;
    } rows[] = {
        {"made here", true, "absent.png", true},
        {"in the project's img", false, "cours/img/absent.png", true},
        {"beside the project file", false, "cours/absent.png", true},
        {"missing elsewhere", false, "ailleurs/absent.png", false},
        {"not the project's own", false, "ailleurs/prive.png", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedMessages script;
        ScopedMessageService use(&script);
        PresentationProject p;
        if (row.made)
            p.FileGate.beginNew();
        else
            p.FileGate.begin(dir.filePath("cours"), dir.filePath("cours/cours.vpb"));
        const QString path = dir.filePath(row.picture);
        EXPECT_EQ(CT_Declarations::MeasureImageFile(p, path), QSize(0, 0));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].prompt, row.toldMissing ? missing.arg(path) : PictureNotReadText(path));
        // Asking for the text directly gives the same wording as the message, so the two cannot
        // drift apart.
        EXPECT_EQ(PictureProblemText(p.FileGate, path), script.messages[0].prompt);
    }
}
