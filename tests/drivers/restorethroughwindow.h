#pragma once
// Restoring an earlier version through a main window, as the author does:
// the window's restore command opens the restore window, which restores its
// first version, while the messages answer in turn. Shared by the windows of
// both modules.

#include "modaldriver.h"
#include "shell/messages.h"

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Runs restoreCommand with the messages answering answers in turn. The
// restore window selects its first version and presses "Restaurer"; with
// thenCancel, the window must still be open afterwards (its question was
// cancelled) and "Annuler" closes it. Returns the messages the restore
// showed, in order.
inline std::vector<shell::ScriptedMessages::Message>
RestoreThroughWindow(shell::ScriptedMessages& messages, std::deque<int> answers, bool thenCancel,
                     const std::function<void()>& restoreCommand) {
    const std::size_t before = messages.messages.size();
    messages.answers = std::move(answers);
    {
        ModalDriver driver({[thenCancel](QWidget* window) {
            window->findChild<QListWidget*>(QStringLiteral("lstFiles"))->setCurrentRow(0);
            window->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
            if (thenCancel) {
                EXPECT_TRUE(window->isVisible());
                window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            }
        }});
        restoreCommand();
        EXPECT_TRUE(driver.done());
    }
    return {messages.messages.begin() + static_cast<std::ptrdiff_t>(before), messages.messages.end()};
}

} // namespace vellumo::testing
