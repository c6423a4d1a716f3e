// The page parameters dialog over the presentation window: the cancel
// question, the summary, the confirmation and its save, and the screenshots
// of its tabs.

#include "editorfixture.h"
#include "testutil.h"

#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/project/ct_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

class CT_ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        QFile::remove(shell::SettingsFilePath());
        window = std::make_unique<CT_Main>(project);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->editor().setProjectIoServices(io.services());
    }
    void TearDown() override { QFile::remove(shell::SettingsFilePath()); }
    void fill() {
        vellumo::testing::MakeFixtureProject(project, dir.filePath("visite"), 320, 240, 1, 1);
        project.OrigBackgroundImage.clear();
        project.strBackgroundImage.clear();
    }

    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
    vellumo::testing::ScriptedIo io;
    PresentationProject project;
    std::unique_ptr<CT_Main> window;
};

} // namespace

TEST_F(CT_ParamTest, CancelQuestionRestoresTheFieldsAndTheFolderKey) {
    fill();
    const QString folder = project.strFolderName, title = project.strTitre;
    struct Case {
        int answer;
        bool restored;
    } const cases[] = {{shell::AnswerYes, true}, {shell::AnswerNo, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        project.strFolderName = folder;
        project.strTitre = title;
        messages.messages.clear();
        CT_Param dialog(*window);
        dialog.browseForFolder = [&](const QString&) { return dir.filePath("autre"); };
        dialog.show();
        dialog.cmdstrFolderName_Click();
        QTest::keyClicks(dialog.titleBox(), " bis");
        EXPECT_EQ(project.strTitre, title + " bis");
        EXPECT_EQ(shell::ReadIni("Module1", "FolderName"), dir.filePath("autre"));

        messages.answers = {c.answer};
        dialog.mnuQuit_Click();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, "Souhaitez-vous annuler les modifications ?");
        EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNo);
        EXPECT_EQ(project.strTitre, c.restored ? title : title + " bis");
        EXPECT_EQ(project.strFolderName, c.restored ? folder : dir.filePath("autre"));
        EXPECT_EQ(shell::ReadIni("Module1", "FolderName"), project.strFolderName);
        EXPECT_TRUE(shell::appState().SkipParametersCancelQuestion);
    }
}

TEST_F(CT_ParamTest, ValiderShowsTheMissingSettingOrTheSummary) {
    {
        CT_Param dialog(*window);
        QSignalSpy markers(&window->conditionBlinker(), &ConditionBlinker::markerVisible);
        dialog.show();
        dialog.tabs()->setCurrentIndex(3);
        dialog.mnuValider_Click();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, "Le dossier de travail n'est pas défini.");
        EXPECT_EQ(dialog.tabs()->currentIndex(), 0);
        EXPECT_TRUE(markers.count() > 0 || markers.wait(1500));
        EXPECT_EQ(markers.first().at(0).toInt(), 0);
        EXPECT_FALSE(dialog.summary()->isVisible());
        dialog.hide();
    }
    fill();
    messages.messages.clear();
    CT_Param dialog(*window);
    dialog.show();
    const QString out = vellumo::testing::outputDir("editor");
    const char* names[] = {"projet", "pageweb", "titre", "infobulles", "textes"};
    for (int tab = 0; tab < 5; ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        EXPECT_TRUE(dialog.grab().save(out + "/ct_param_" + names[tab] + ".png"));
    }
    dialog.mnuValider_Click();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(dialog.summary()->isVisible());
    EXPECT_EQ(dialog.summaryValue(0)->text(), project.strFolderName);
    EXPECT_EQ(dialog.summaryValue(3)->text(), "Aucune");
    EXPECT_EQ(dialog.summaryValue(4)->text(), "Aucune");
    EXPECT_TRUE(dialog.grab().save(out + "/ct_param_summary.png"));
    dialog.cmdCancel_Click();
    EXPECT_FALSE(dialog.summary()->isVisible());
}

TEST_F(CT_ParamTest, OkAfterAChangeOffersTheSaveAndClearsSaved) {
    struct Case {
        const char* answer; // "" cancels the save dialog
        bool saved;
    } const cases[] = {{"visite.vpb", true}, {"", false}};
    fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString target = dir.filePath(QStringLiteral("visite/") + c.answer);
        io.saveAnswers = QString(c.answer).isEmpty() ? QStringList() : QStringList{target};
        window->editor().setProjectIoServices(io.services());
        project.Saved = true;
        CT_Param dialog(*window);
        dialog.show();
        QTest::keyClicks(dialog.titleBox(), "!");
        const QString title = project.strTitre;
        dialog.mnuValider_Click();
        dialog.cmdValidation_Click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(project.Saved, c.saved);
        if (!c.saved) continue;
        PresentationProject reread;
        ASSERT_TRUE(CT_Declarations::LoadProject(reread, target));
        EXPECT_EQ(reread.strTitre, title);
    }
}
