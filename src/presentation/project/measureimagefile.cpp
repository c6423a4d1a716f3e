#include "presentation/project/measureimagefile.h"

#include "shell/pictures.h"

namespace vellumo::presentation::CT_Declarations {

QSize MeasureImageFile(PresentationProject& project, const QString& path) {
    // Even a header is read only from the file the project's gate opened.
    const QSize size = shell::MeasureProjectPicture(project.FileGate, path);
    project.ValLargeur = QString::number(size.width());
    project.ValHauteur = QString::number(size.height());
    return size;
}

} // namespace vellumo::presentation::CT_Declarations
