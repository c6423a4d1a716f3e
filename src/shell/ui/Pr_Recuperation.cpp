/*
 * Runs the choice, deletion and restoring of a project's earlier versions. OpenRestoreWindow
 * gathers the versions and opens the window only when there are some. From then on the list rows
 * and m_versions must keep the same order and length, because a row number is used directly as an
 * index into the vector. Deletions go through m_bak, and a restore passes the chosen entry to
 * RestoreVersion. However the window closes, done() decides whether RestoreChoice in the shared
 * application state is kept.
 */
#include "shell/ui/Pr_Recuperation.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/twips.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/startupwidgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumo::shell {

Pr_Recuperation::Pr_Recuperation(RestoreModule module, BackupVersionList versions, QWidget* opener)
    : QDialog(opener, BoxWindowFlags()), m_module(std::move(module)),
      m_versions(std::move(versions.versions)), m_bak(versions.held) {
    // Only the vector was moved out of versions above, so its caption is still intact here.
    setWindowTitle(versions.caption);

    auto* layout = new QVBoxLayout(this);
    // The project's name is in the title, which a title bar cuts at the
    // window's width.
    layout->addStrut(TitleBarWidth(this));
    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    layout->addWidget(
        named(new QLabel(QStringLiteral("Versions antérieures sauvegardées"), this), "Label1_0"));
    m_list = new QListWidget(this);
    layout->addWidget(named(m_list, "lstFiles"), 1);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    int widest = 0;
    for (const BackupVersion& version : m_versions) {
        m_list->addItem(version.text);
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(version.text));
    }
    // Every text whole, without a horizontal scroll bar.
    m_list->setMinimumWidth(widest + 2 * m_list->frameWidth() +
                            m_list->verticalScrollBar()->sizeHint().width() + 8);
    // Key presses reach the list rather than the dialog while the list has the focus, so Delete is
    // caught by a filter on it.
    m_list->installEventFilter(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Version à restaurer :"), this), "Label1_1"));
    m_selected = new QLabel(this);
    layout->addWidget(named(m_selected, "Label2"));
    m_selected->setFrameShape(QFrame::Box);
    m_selected->setMinimumHeight(TwipsToPixels(315));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    const struct {
        const char* name;
        QString caption;
        // A null command marks the button that just rejects the dialog.
        void (Pr_Recuperation::*command)();
    } buttons[] = {{"cmdOpen", QStringLiteral("Restaurer"), &Pr_Recuperation::Restore},
                   {"cmdPurge", QStringLiteral("Purger"), &Pr_Recuperation::Purge},
                   {"cmdCancel", QStringLiteral("Annuler"), nullptr}};
    for (const auto& command : buttons) {
        auto* button = new QPushButton(command.caption, this);
        row->addWidget(named(button, command.name));
        button->setAutoDefault(false); // Return in the list restores nothing
        if (command.command)
            connect(button, &QPushButton::clicked, this, command.command);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Taken after the list's minimum width is set, so the hint includes the widest text; the twips
    // size is only a lower bound. The centring below relies on this final size.
    setFixedSize(sizeHint().expandedTo(QSize(TwipsToPixels(3870), TwipsToPixels(4920) - 30)));
    connect(m_list, &QListWidget::itemSelectionChanged, this, &Pr_Recuperation::showSelection);

    // Centred on the module window that opened it.
    const QRect owner = OwnerRect(CallerRect(opener));
    move(owner.center() - QPoint(width() / 2, height() / 2));
    appState().RestoreChoice.clear();
}

// The label names a version only when exactly one row is selected; with none or several it is
// emptied.
void Pr_Recuperation::showSelection() {
    const auto rows = m_list->selectionModel()->selectedRows();
    m_selected->setText(rows.size() == 1 ? m_versions[static_cast<std::size_t>(rows.first().row())].text
                                         : QString());
}

void Pr_Recuperation::DeleteSelected() {
    if (m_list->selectionModel()->selectedRows().isEmpty()) return;
    if (ShowMessage(QStringLiteral("Souhaitez-vous supprimer les versions sélectionnées ?"), ButtonsYesNo,
                    IconQuestion, kProgramTitle, CallerRect(this)) != AnswerYes)
        return;
    // Goes from the last row up so that a removal does not shift rows still to be visited: with
    // rows 1 and 3 selected, 3 goes first and 1 keeps its number. If RemoveBackupVersions returns
    // an empty result, the row stays in both list and vector.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        if (!m_list->item(row)->isSelected()) continue;
        const auto index = static_cast<std::size_t>(row);
        if (RemoveBackupVersions(m_bak, {m_versions[index].fileName}).isEmpty()) continue;
        // takeItem hands the item over to the caller, hence the delete; the vector entry at the
        // same row must go too.
        delete m_list->takeItem(row);
        m_versions.erase(m_versions.begin() + row);
    }
    showSelection();
}

void Pr_Recuperation::Purge() {
    if (ShowMessage(QStringLiteral("Souhaitez-vous supprimer toutes les versions antérieures de ce projet ?"),
                    ButtonsYesNo, IconQuestion, kProgramTitle, CallerRect(this)) != AnswerYes)
        return;
    QStringList names;
    for (const BackupVersion& version : m_versions)
        names << version.fileName;
    RemoveBackupVersions(m_bak, names);
    accept();
}

void Pr_Recuperation::Restore() {
    // Uses the list's current row, not the selection. It is -1 when there is none, as after
    // deleting all the rows, and the window then closes as if cancelled.
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_versions.size())) {
        reject();
        return;
    }
    // The open project's unsaved changes are offered a save first.
    if (m_module.keepChanges && !m_module.keepChanges()) return;
    // Keeps the window from taking a second command while the restore runs. m_restored must be set
    // before accept(), since done() reads it.
    setEnabled(false);
    m_restored = RestoreVersion(m_module, m_versions[static_cast<std::size_t>(row)],
                                m_module.clock ? m_module.clock() : QDateTime::currentDateTime());
    setEnabled(true);
    accept();
}

bool Pr_Recuperation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here, so purging, cancelling or a restore that reports false
// drops the choice in one place.
void Pr_Recuperation::done(int result) {
    if (!m_restored) appState().RestoreChoice.clear();
    QDialog::done(result);
}

void OpenRestoreWindow(const RestoreModule& module, QWidget* opener) {
    // canRestore is called untested, so a module must supply it, unlike keepChanges and clock. No
    // list at all ends silently below, while an empty list is reported to the user.
    if (!module.canRestore()) return;
    appState().ActiveModule = module.module;
    std::optional<BackupVersionList> versions = RestorableVersions(module);
    if (!versions) return;
    if (versions->versions.empty()) {
        ShowMessage(QStringLiteral("Aucune version antérieure n'a été trouvée !"), ButtonsOk, IconInformation,
                    kProgramTitle);
        return;
    }
    Pr_Recuperation window(module, std::move(*versions), opener);
    window.exec();
}

} // namespace vellumo::shell
