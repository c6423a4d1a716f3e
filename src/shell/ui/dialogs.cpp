#include "shell/ui/dialogs.h"

#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/filedialogs.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/ui/messageboxes.h"

#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace vellumo::shell {

namespace {

const QString kCancelled = QStringLiteral("0");

// Qt's file list writes sizes and dates in the machine's language, whatever
// the program's, and knows none of the program's own files: this one writes
// them in the program's (French) language, sizes as "0,99 Mo", and names
// the projects, their dated copies and archives.
class FileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() != kName) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kDate)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (index.column() == kSize)
                return files->isDir(source) ? QString() : FileSizeText(files->size(source));
            // The model reads a file's name from the index's own column.
            if (!files->isDir(source))
                if (const QString kind = OwnFileKind(files->fileName(source.siblingAtColumn(0)));
                    !kind.isEmpty())
                    return kind;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kName = 0, kSize = 1, kDate = 3;
};

// Each column of the detailed list after the names as wide as its heading
// and as its texts ("image JPEG" is wider than "Type"), and the dialog, as
// it opens and again once a folder's list has been read, wide enough for
// every column beside the list of places, within its screen.
class EveryColumnShown : public QObject {
public:
    EveryColumnShown(QTreeView* list, QFileDialog& dialog)
        : QObject(&dialog), m_list(list), m_dialog(dialog) {
        fitColumns();
        dialog.installEventFilter(this);
        // The folder is read on a thread of the model's own: its rows, and
        // so the width of their texts, come after the dialog opens.
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            connect(
                files, &QFileSystemModel::directoryLoaded, this, [this] { fitColumns(); },
                Qt::QueuedConnection);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Not mapped yet: its size is still the one it opens with.
            m_placing = false;
            fitColumns();
            // From here until its first exposure the window manager places
            // it, and the window knows no position of its own: a resize
            // then sends the one it has, the screen's corner, where the
            // dialog would land with its title above the screen (the first
            // folder read after a start comes just then).
            m_placing = true;
            if (QWindow* window = m_dialog.windowHandle(); window && window != m_watchedWindow) {
                window->installEventFilter(this);
                m_watchedWindow = window;
            }
        } else if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_placing &&
                   m_watchedWindow->isExposed()) {
            m_placing = false;
            fitColumns();
        }
        return false;
    }

private:
    void fitColumns() {
        QHeaderView* header = m_list->header();
        for (int column = 1; column < header->count(); ++column)
            header->resizeSection(
                column, std::max({header->sectionSize(column), header->sectionSizeHint(column),
                                  static_cast<QAbstractItemView*>(m_list)->sizeHintForColumn(column)}));
        if (!m_dialog.isVisible() || m_placing) return;
        const int missing = header->length() - m_list->viewport()->width();
        if (missing <= 0) return;
        const QScreen* screen = m_dialog.screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const int frame = m_dialog.frameGeometry().width() - m_dialog.width();
        int width = m_dialog.width() + missing;
        if (area.isValid()) width = std::min(width, area.width() - frame);
        if (width <= m_dialog.width()) return;
        m_dialog.resize(width, m_dialog.height());
        // Grown to the right: back inside the screen by its right edge.
        if (area.isValid() && m_dialog.x() + width + frame > area.right() + 1)
            m_dialog.move(std::max(area.left(), area.right() + 1 - width - frame), m_dialog.y());
    }

    QTreeView* m_list;
    QFileDialog& m_dialog;
    QPointer<QWindow> m_watchedWindow;
    bool m_placing = false;
};

// The dialog of this program on every desktop, so that it speaks the
// program's French (a desktop's own dialog speaks the machine's language),
// with each column of its detailed list whole.
void makeFrench(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Its corner grip was drawn over the buttons' row; the window manager's
    // frame resizes the dialog as well.
    dialog.setSizeGripEnabled(false);
    dialog.setProxyModel(new FileColumns(&dialog));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new EveryColumnShown(list, dialog);
}

// The folder a dialog opens in, and lists first: the one of a proposed name
// given whole, else the start folder, else the documents folder; never the
// program's current folder, wherever a file manager left it.
QString StartFolder(const QString& initDir, const QString& fileName) {
    if (QDir::isAbsolutePath(fileName)) return QFileInfo(fileName).path();
    return initDir.isEmpty() ? DocumentsFolder() : initDir;
}

void prepare(QFileDialog& dialog, const QString& defaultExt, const QString& filter, const QString& fileName) {
    dialog.setDefaultSuffix(defaultExt);
    const QStringList filters = ConvertDialogFilter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
}

// The chosen path, or "" when the dialog was cancelled or gave no name.
QString run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString ShowOpenDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                       const QString& title, const QString& fileName) {
    return ShowOpenDialogOver(BoxParent(), initDir, defaultExt, filter, title, fileName);
}

QString ShowOpenDialogOver(QWidget* parent, const QString& initDir, const QString& defaultExt,
                           const QString& filter, const QString& title, const QString& fileName) {
    // A window manager places a dialog without an owner where it likes (the
    // screen's corner), away from the window it was asked from.
    QFileDialog dialog(parent, title, StartFolder(initDir, fileName));
    makeFrench(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, defaultExt, filter, fileName);
    const int index = DialogFilterIndex(filter, defaultExt);
    const QStringList filters = dialog.nameFilters();
    if (index > 0 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
    const QString path = run(dialog);
    return path.isEmpty() ? kCancelled : path;
}

QString ShowSaveDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                       const QString& title, const QString& fileName, const QString& callerTag) {
    LogSaveDialog(initDir, defaultExt, filter, title, fileName, callerTag);
    QFileDialog dialog(BoxParent(), title, StartFolder(initDir, fileName));
    makeFrench(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Our own French question below replaces Qt's.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    prepare(dialog, defaultExt, filter, fileName);
    const bool ask = SaveDialogAsksBeforeReplacing(callerTag);
    for (;;) {
        const QString path = run(dialog);
        if (path.isEmpty()) return kCancelled;
        if (!ask || !QFileInfo::exists(path)) return path;
        if (ShowMessage(ReplaceFileQuestion(path), ButtonsYesNo, IconExclamation, kProgramTitle,
                        CallerRect(&dialog)) == AnswerYes)
            return path;
        // "Non": back to the dialog, on the same name, to choose another.
        dialog.selectFile(path);
    }
}

std::optional<int> ChooseColor(std::optional<int> start, QWidget* parent) {
    QColorDialog dialog(start ? ColorValueToQColor(*start) : QColor(Qt::white),
                        parent ? parent : BoxParent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return QColorToColorValue(dialog.selectedColor());
}

QString PickColor(const QString& color) {
    const int start = HtmlToColor(color);
    return ColorHexToHtml(ColorToHex(ChooseColor(start).value_or(start)));
}

QString BrowseForFolder(const QString& title) {
    QFileDialog dialog(BoxParent(), title, QDir::homePath());
    makeFrench(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

} // namespace vellumo::shell
