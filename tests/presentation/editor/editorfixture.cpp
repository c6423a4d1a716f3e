/*
 * Builds the presentation project the editor tests work on and the scripted services that stand in
 * for its dialogs and clock. MakeFixtureProject writes the folders and pictures to disk and fills
 * the model to match, so the project can be saved at once. ScriptedIo::services wraps the answer
 * lists in callbacks that its caller hands to the editor or to OpenProject.
 */
#include "editorfixture.h"

#include "shell/encoderlibrary.h"

#include <QDir>
#include <QPainter>

namespace vellumo::testing {

using namespace presentation;

QImage FixturePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(QColor(235, 225, 200));
    QPainter painter(&picture);
    painter.fillRect(0, height / 3, width, height / 6, QColor(90, 120, 160));
    return picture;
}

void MakeFixtureProject(PresentationProject& p, const QString& folder, int width, int height, int zones,
                        int points) {
    // A project the author makes in this program: trusted from its start.
    p.FileGate.beginNew();
    QDir dir(folder);
    // The folders come first, because saving an image does not create them.
    for (const char* sub : {"img", "media", "bak"})
        dir.mkpath(QLatin1String(sub));
    p.strFolderName = folder;
    p.OrigImageFile = dir.filePath(QStringLiteral("source.png"));
    FixturePicture(width, height).save(p.OrigImageFile);
    // A bare name, unlike OrigImageFile: the file itself lies in img.
    p.ImageFile = QStringLiteral("source.bmp");
    shell::SavePicture(FixturePicture(width, height), dir.filePath(QStringLiteral("img/source.bmp")));
    p.ValLargeur = QString::number(width);
    p.ValHauteur = QString::number(height);
    p.PageWeb = dir.filePath(QStringLiteral("visite.htm"));
    p.strAffiche = QStringLiteral("Visite");
    p.strTitre = QStringLiteral("Visite");
    for (int z = 0; z < zones; ++z) {
        // Zones are 50 wide with a gap of 10: the first spans x 20 to 70, the second 80 to 130.
        const int x = 20 + z * 60;
        const QString outline = QStringLiteral("%1,20,%2,20,%2,90,%1,90,%1,20").arg(x).arg(x + 50);
        const QString picture = QStringLiteral("Zone %1.png").arg(z + 1);
        FixturePicture(50, 70).save(dir.filePath(QStringLiteral("img/") + picture));
        p.Zones.append(PresentationZone{QStringLiteral("Zone %1").arg(z + 1), outline, picture, {}, {}});
    }
    // The default three points fall at (30,150), (70,160) and (110,170), below the zones.
    for (int i = 0; i < points; ++i)
        p.Points.append(PresentationPoint{QStringLiteral("Point %1").arg(i + 1),
                                          QString::number(30 + 40 * i),
                                          QString::number(150 + 10 * i),
                                          {}});
}

// The callbacks hold this, so the ScriptedIo must outlive them; answers or a clock changed later
// still count.
ProjectIoServices ScriptedIo::services() {
    ProjectIoServices s;
    s.openDialog = [this](const QString&, const QString&, const QString&, const QString&, const QString&) {
        ++openCalls;
        return openAnswers.isEmpty() ? QStringLiteral("0") : openAnswers.takeFirst();
    };
    s.saveDialog = [this](const QString&, const QString&, const QString&, const QString&, const QString& name,
                          const QString&) {
        saveProposals << name;
        return saveAnswers.isEmpty() ? QStringLiteral("0") : saveAnswers.takeFirst();
    };
    s.now = [this] { return now; };
    s.programFolder = QStringLiteral(VELLUMO_BIN_DIR);
    return s;
}

} // namespace vellumo::testing
