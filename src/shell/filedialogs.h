#pragma once
// The window-free half of the open and save dialogs: the filter texts
// "description|pattern|description|pattern..." that callers pass, turned
// into Qt's name filters; the filter preselected by the default extension;
// the save dialog's debug log entry and its replace question.

#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::shell {

// Seams for the open and save dialogs (ShowOpenDialog, ShowSaveDialog in
// ui/dialogs.h), so that procedures without windows can be driven by tests.
// Both return the chosen path, or "0" when the author cancels.
using OpenDialogFunction =
    std::function<QString(const QString& initDir, const QString& defaultExt, const QString& filter,
                          const QString& title, const QString& fileName)>;
using SaveDialogFunction =
    std::function<QString(const QString& initDir, const QString& defaultExt, const QString& filter,
                          const QString& title, const QString& fileName, const QString& callerTag)>;

// One Qt name filter per (description, pattern) pair, as "Fichiers images
// (*.gif *.jpg)". Patterns separated by ";" become one list; "*.*" becomes
// "*" so that "Tous" shows every file here too, as does an empty pattern. A
// description's own "(...)" is replaced by the real patterns; a last
// description without its pattern is dropped.
QStringList ConvertDialogFilter(const QString& filter);

// The entry (counted from 1) whose pattern, without its "*.", equals the
// default extension exactly; the last such entry of the first 21, 0 when none.
// A pattern naming several extensions never matches.
int DialogFilterIndex(const QString& filter, const QString& defaultExt);

// A file's size as French usage writes it in a file list: three figures
// at most, with a decimal comma, in octets, ko, Mo, Go or To of 1024
// ("512 octets", "4,88 ko", "245 ko", "0,99 Mo": a size of 1000 units or
// more is written in the next unit).
QString FileSizeText(qint64 bytes);

// The kind of one of the program's own files, told by its name as the file
// list shows it ("projet Vellumo Présentation", the dated copies as
// "sauvegarde de projet Vellumo Exercice", the full archives as "archive de
// projet ..."); "" for any other file.
QString OwnFileKind(const QString& fileName);

// Appends the save dialog's entry to the debug log while the debug switch is
// on: the time line followed by a space and the caller tag, then the five
// arguments on labelled lines.
void LogSaveDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                   const QString& title, const QString& fileName, const QString& callerTag);

// Every export asks before replacing a file. A project save asks on its own
// (ChooseProjectFile), since only it knows which file is the project's own,
// which it replaces without a question after keeping a dated copy.
bool SaveDialogAsksBeforeReplacing(const QString& callerTag);
QString ReplaceFileQuestion(const QString& path);

} // namespace vellumo::shell
