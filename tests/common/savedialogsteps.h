#pragma once
// Steps of the program's save dialog as the author takes them, for tests
// that drive a project save through its window with a ModalDriver.

#include "modaldriver.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Reads the proposed file (folder and name) into *proposed and the folder
// the dialog shows into *shownFolder ("" for the list of the computer's
// disks), then accepts either that proposal (Enter) or the file typed
// instead.
inline ModalDriver::Action SaveDialogStep(QString* proposed, const QString& typed = {},
                                          QString* shownFolder = nullptr) {
    return [proposed, typed, shownFolder](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        if (proposed && !dialog->selectedFiles().isEmpty())
            *proposed = QFileInfo(dialog->selectedFiles().first()).absoluteFilePath();
        if (shownFolder) *shownFolder = dialog->directoryUrl().toLocalFile();
        if (!typed.isEmpty()) dialog->selectFile(typed);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its own accept()
    };
}

} // namespace vellumo::testing
