// Vellumo: authoring tool that turns pictures into interactive web pages.
#include "shell/appstate.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(vellumo::shell::kProgramTitle);
    QMainWindow window;
    window.setWindowTitle(vellumo::shell::kProgramTitle);
    auto* label = new QLabel(QStringLiteral("Vellumo"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 420);
    window.show();
    return app.exec();
}
