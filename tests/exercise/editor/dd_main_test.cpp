#include "exercise/editor/ui/DD_Main.h"

#include "exercise/project/dd_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::exercise;

TEST(DD_MainWindow, OpensOnAResetProjectAndChecksTheFirstMissingSetting) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    currentExercise().strFolderName = QStringLiteral("left over");
    auto* window = new DD_Main();
    EXPECT_EQ(shell::appState().ActiveModule, 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(currentExercise().editorView(), window);
    QStringList texts;
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>())
        texts << edit->text();
    EXPECT_TRUE(texts.contains("exercice.htm")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Exercice"));
    EXPECT_TRUE(currentExercise().strFolderName.isEmpty());

    window->settingsTabs()->setCurrentIndex(3);
    EXPECT_FALSE(window->INT_TestConditions());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "Vous n'avez pas précisé de dossier de travail !");
    EXPECT_EQ(messages.messages[0].icon, shell::IconCritical);
    EXPECT_EQ(window->settingsTabs()->currentIndex(), 0);
    delete window;
    EXPECT_EQ(currentExercise().editorView(), nullptr);
}
