#pragma once
// A step for ModalDriver on the restore window: restores its first version.

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Selects the first version and presses "Restaurer"; with thenCancel, the
// window must still be open afterwards (its question was cancelled) and
// "Annuler" closes it.
inline std::function<void(QWidget*)> RestoreFirstVersion(bool thenCancel) {
    return [thenCancel](QWidget* window) {
        window->findChild<QListWidget*>(QStringLiteral("lstFiles"))->setCurrentRow(0);
        window->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
        if (thenCancel) {
            EXPECT_TRUE(window->isVisible());
            window->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        }
    };
}

} // namespace vellumo::testing
