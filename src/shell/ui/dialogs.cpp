#include "shell/ui/dialogs.h"

#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/filedialogs.h"
#include "shell/messages.h"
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
#include <QTreeView>

namespace vellumo::shell {

namespace {

const QString kCancelled = QStringLiteral("0");

// Qt's file list writes sizes and dates in the machine's language, whatever
// the program's: this one writes them in the program's (French) language,
// sizes as "1,91 Mo".
class FileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == kSize || index.column() == kDate)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kDate)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (files->isDir(source)) return QString();
            return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSize = 1, kDate = 3;
};

// Widens the dialog as it opens, once its layout is done, so that every
// column of its detailed list shows beside the list of places.
class EveryColumnShown : public QObject {
public:
    EveryColumnShown(QTreeView* list, QObject* parent) : QObject(parent), m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            if (const int missing = m_list->header()->length() - m_list->viewport()->width(); missing > 0)
                dialog->resize(dialog->width() + missing, dialog->height());
        }
        return false;
    }

private:
    QTreeView* m_list;
};

// The dialog of this program on every desktop, so that it speaks the
// program's French (a desktop's own dialog speaks the machine's language),
// with each column of its detailed list as wide as its heading.
void makeFrench(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileColumns(&dialog));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column)
            header->resizeSection(column,
                                  std::max(header->sectionSize(column), header->sectionSizeHint(column)));
        dialog.installEventFilter(new EveryColumnShown(list, &dialog));
    }
}

void prepare(QFileDialog& dialog, const QString& initDir, const QString& defaultExt, const QString& filter,
             const QString& fileName) {
    if (!initDir.isEmpty()) dialog.setDirectory(initDir);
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
    QFileDialog dialog(BoxParent(), title);
    makeFrench(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, initDir, defaultExt, filter, fileName);
    const int index = DialogFilterIndex(filter, defaultExt);
    const QStringList filters = dialog.nameFilters();
    if (index > 0 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
    const QString path = run(dialog);
    return path.isEmpty() ? kCancelled : path;
}

QString ShowSaveDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                       const QString& title, const QString& fileName, const QString& callerTag) {
    LogSaveDialog(initDir, defaultExt, filter, title, fileName, callerTag);
    QFileDialog dialog(BoxParent(), title);
    makeFrench(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Our own French question below replaces Qt's.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    prepare(dialog, initDir, defaultExt, filter, fileName);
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
