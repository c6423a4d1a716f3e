#include "shell/ui/dialogs.h"

#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/filedialogs.h"
#include "shell/messages.h"
#include "shell/ui/messageboxes.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vellumo::shell {

namespace {

const QString kCancelled = QStringLiteral("0");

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
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

} // namespace vellumo::shell
