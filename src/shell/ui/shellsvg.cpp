#include "shell/ui/shellsvg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as Qt requires: the pictures live in a static
// library, whose resource object the linker would otherwise leave out.
static void initShellDialogResources() {
    Q_INIT_RESOURCE(shelldialogs);
}

namespace vellumo::shell {

QPixmap ShellSvgPicture(const QString& name, QSize size) {
    static const bool ready = (initShellDialogResources(), true);
    Q_UNUSED(ready);
    QSvgRenderer svg(QStringLiteral(":/shell/icons/") + name + QStringLiteral(".svg"));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}

} // namespace vellumo::shell
