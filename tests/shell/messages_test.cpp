#include "shell/appstate.h"
#include "shell/debuglog.h"
#include "shell/messages.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vellumo::shell;

TEST(Messages, ScriptedAnswersThenPresets) {
    ScriptedMessages script;
    ScopedMessageService use(&script);
    script.answers = {AnswerYes};
    EXPECT_EQ(ShowMessage("Souhaitez-vous enregistrer le projet ?", ButtonsYesNo, IconQuestion, kProgramTitle),
              AnswerYes);
    EXPECT_EQ(ShowMessage("b", ButtonsYesNo, IconQuestion, "t"), AnswerNo);
    EXPECT_EQ(ShowMessage("c", ButtonsOkCancel, IconQuestion, "t"), AnswerCancel);
    EXPECT_EQ(ShowMessage("d", ButtonsOk, IconCritical, "t"), AnswerOk);
    ASSERT_EQ(script.messages.size(), 4u);
    EXPECT_EQ(script.messages[0].title, kProgramTitle);
    script.promptAnswers = {kPromptCancelled};
    EXPECT_EQ(ShowPrompt("Nom ?", "t", "x"), kPromptCancelled);
    EXPECT_EQ(ShowPrompt("Nom ?", "t", "x"), QString("x"));
}

TEST(Messages, DebugLogOnlyWhileTheSwitchIsOn) {
    QFile::remove(DebugLogPath());
    appState().DebugMode = false;
    ShowMessage("silent", ButtonsOk, IconInformation, "t");
    EXPECT_FALSE(QFile::exists(DebugLogPath()));
    appState().DebugMode = true;
    ShowMessage(QStringLiteral("Le dossier de travail n'est pas défini."), ButtonsOk, IconCritical, "Vellumo");
    appState().DebugMode = false;
    QFile log(DebugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 7); // six lines and the split's empty tail
    EXPECT_EQ(lines[1], QByteArray("    msgPrompt : Le dossier de travail n'est pas d\xE9" "fini.\r"));
    EXPECT_EQ(lines[2], QByteArray("    msgTitle :  Vellumo\r"));
    EXPECT_EQ(lines[3], QByteArray("    msgButton : 1\r"));
    EXPECT_EQ(lines[4], QByteArray("    msgIcon :   4\r"));
    EXPECT_EQ(lines[5], QByteArray("\r"));
}
