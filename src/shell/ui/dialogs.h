#pragma once
// The program's file, folder and colour choices. Filters are the texts
// "description|pattern|description|pattern..." the windows pass; a
// cancelled file dialog gives "0", a cancelled folder choice "", and a
// cancelled colour choice the colour it started from.

#include <QString>

#include <optional>

class QWidget;

namespace vellumo::shell {

// The chosen existing file's full path, or "0". The filter entry whose
// pattern is "*." + defaultExt (exact case) is preselected. The dialog opens
// over the window the author is working in.
QString ShowOpenDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                       const QString& title, const QString& fileName);
// The same over the given window, for a window that knows it asks (no
// window may be the active one when it does).
QString ShowOpenDialogOver(QWidget* parent, const QString& initDir, const QString& defaultExt,
                           const QString& filter, const QString& title, const QString& fileName);

// The chosen file's full path, or "0". Starts on the first filter entry.
// The caller tag names the caller in the debug log; a file that exists is
// only replaced after "Oui" to a question, except for the project saves
// (which keep a dated copy of the file they replace).
QString ShowSaveDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                       const QString& title, const QString& fileName, const QString& callerTag);

// The colour text chosen, starting from the given one; upper case.
QString PickColor(const QString& color);

// For windows that drive the colour dialog themselves: the chosen colour
// value, or nothing when the author cancels. No start colour opens the
// dialog on white.
std::optional<int> ChooseColor(std::optional<int> start, QWidget* parent = nullptr);

// The chosen folder's full path, or "" when the author cancels; the
// folder tree starts at the home folder.
QString BrowseForFolder(const QString& title);

} // namespace vellumo::shell
