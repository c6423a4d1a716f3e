// Mutaflux: works off the media conversion wait list of Vellumo.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mutaflux"));
    QLabel window(QStringLiteral("Mutaflux"));
    window.setWindowTitle(QStringLiteral("Mutaflux"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(420, 200);
    window.show();
    return app.exec();
}
