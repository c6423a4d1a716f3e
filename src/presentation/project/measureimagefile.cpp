#include "presentation/project/measureimagefile.h"

#include "shell/pictures.h"

namespace vellumo::presentation::CT_Declarations {

QSize MeasureImageFile(PresentationProject& project, const QString& path) {
    const QSize size = shell::MeasurePictureFile(path);
    project.ValLargeur = QString::number(size.width());
    project.ValHauteur = QString::number(size.height());
    return size;
}

} // namespace vellumo::presentation::CT_Declarations
