#pragma once
// The author of a scenario test: answers each expected question in turn and
// types the names asked for; anything else is recorded as unexpected.

#include "shell/messages.h"
#include "sounds.h"

#include <QStringList>

#include <deque>

#include <gtest/gtest.h>

namespace vellumo::testing {

class ScenarioAuthor : public shell::MessageService {
public:
    struct Answer {
        QString startsWith;
        int answer;
    };
    std::deque<Answer> questions;
    std::deque<QString> names;
    QStringList unexpected;

    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        if (!questions.empty() && prompt.startsWith(questions.front().startsWith)) {
            const int answer = questions.front().answer;
            questions.pop_front();
            return answer;
        }
        unexpected << prompt;
        return shell::PresetAnswer(buttons);
    }
    QString showPrompt(const QString& prompt, const QString&, const QString&, const QRect&, bool) override {
        if (names.empty()) {
            unexpected << prompt;
            return shell::kPromptCancelled;
        }
        QString name = names.front();
        names.pop_front();
        return name;
    }
    // Every expected question was asked, and nothing else.
    void checkAllAnswered(const char* stage) {
        EXPECT_TRUE(unexpected.isEmpty()) << stage << ": " << unexpected.join(" | ").toStdString();
        for (const Answer& left : questions)
            ADD_FAILURE() << stage << ": not asked: " << left.startsWith.toStdString();
        EXPECT_TRUE(names.empty()) << stage;
        unexpected.clear();
        questions.clear();
        names.clear();
    }
};

} // namespace vellumo::testing
