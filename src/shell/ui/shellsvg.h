#pragma once
// Pictures of the shared dialogs, drawn as SVG in the resources and rendered
// at the size a window asks for, sharp on high-density screens.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace vellumo::shell {

// name: the file name under the dialogs' icons folder, without ".svg".
QPixmap ShellSvgPicture(const QString& name, QSize size);

} // namespace vellumo::shell
