#pragma once
// A presentation project on disk for the editor tests: a working folder with
// its img folder and work image, zones with their pictures, points, and the
// page settings that let it be saved.

#include "presentation/project/presentationproject.h"
#include "presentation/project/projectio.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

// The work image of the fixture: a light picture with a dark band.
QImage FixturePicture(int width, int height);

// Fills project with a saveable project whose working folder is folder
// (created with img, media and bak) and whose work image is written there.
// With zones and points as given.
void MakeFixtureProject(presentation::PresentationProject& project, const QString& folder, int width = 320,
                        int height = 240, int zones = 2, int points = 3);

// Services whose dialogs answer from the lists (an empty list answers "0")
// and record what they were asked; the clock returns `now`, which tests move.
struct ScriptedIo {
    QStringList openAnswers;
    QStringList saveAnswers;
    QStringList saveProposals; // the proposed name of each save dialog
    int openCalls = 0;
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9));
    presentation::ProjectIoServices services();
};

} // namespace vellumo::testing
