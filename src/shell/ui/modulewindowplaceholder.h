#pragma once
// A stand-in for a module's main window until its editor exists: it loads,
// shows, hides, enables and closes as the shared windows expect of a module
// window (the start-up project handed over, the introduction box opened from
// its menu, the launcher shown again when it closes), and says plainly that
// the editor itself is not there yet.

#include <QMainWindow>

class QLabel;

namespace vellumo::shell {

class ModuleWindowPlaceholder : public QMainWindow {
    Q_OBJECT
public:
    // module: 1 presentation, 2 exercise; moduleName as the launcher writes it.
    ModuleWindowPlaceholder(int module, const QString& moduleName);

    int module() const { return m_module; }
    // The start-up project this window was asked to open ("" when none).
    QString requestedProject() const { return m_requestedProject; }

protected:
    // The loading common to both modules: the start-up project is taken
    // (the flag that holds the splash is lowered when it is done), then the
    // window is laid out.
    void loadStartupProject();
    void closeEvent(QCloseEvent* event) override;
    void openIntroduction();

private:
    void buildWindow(const QString& moduleName);

    int m_module;
    QString m_requestedProject;
    QLabel* m_projectNote = nullptr;
};

} // namespace vellumo::shell
