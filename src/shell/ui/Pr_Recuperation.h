#pragma once
// The restore window of both modules: the earlier versions of the current
// project, several of which can be selected; the Delete key deletes the
// selected ones, "Purger" all of them, "Restaurer" puts the current one back
// (after the module offered to save its unsaved changes) and has the module
// reopen its project. The rules live in
// shell/backupversions.h; this window only wires them.

#include "shell/backupversions.h"

#include <QDialog>

class QLabel;
class QListWidget;

namespace vellumo::shell {

class Pr_Recuperation : public QDialog {
    Q_OBJECT
public:
    // opener: the module window to centre on.
    Pr_Recuperation(RestoreModule module, BackupVersionList versions, QWidget* opener = nullptr);

    bool restored() const { return m_restored; }

    // The commands, as the buttons and the Delete key run them.
    void DeleteSelected();
    void Purge();
    void Restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void showSelection();

    RestoreModule m_module;
    std::vector<BackupVersion> m_versions; // row for row with the list
    HeldFolder m_bak;                      // the bak listed: deletes act in it only
    QListWidget* m_list = nullptr;
    QLabel* m_selected = nullptr;
    bool m_restored = false;
};

// "Restaurer une version antérieure" of either module: nothing without a
// working folder and a project file name; otherwise sets ActiveModule, lists
// the versions and shows the restore window, modal, or says that there is
// none.
void OpenRestoreWindow(const RestoreModule& module, QWidget* opener);

} // namespace vellumo::shell
