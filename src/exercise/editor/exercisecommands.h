#pragma once
// The commands of the exercise window: one per menu entry or toolbar
// button, with the caption and shortcut of its menu entry. The window makes
// one action of each, shared by the menu bar and the toolbar.

#include <QKeySequence>
#include <QString>

#include <vector>

namespace vellumo::exercise {

enum class ExerciseCommand {
    Load,
    RestoreVersion,
    Save,
    SaveAs,
    ConvertMedia,
    Reinitialise,
    Quit,
    AddPicture,
    AddMedia,
    AddText,
    Placement,
    CreatePage,
    Documentation,
    Introduction,
};

struct ExerciseCommandRow {
    ExerciseCommand command;
    const char* menuName;    // object name of the menu entry
    const char* toolName;    // object name of the toolbar button, "" when none
    const char16_t* caption; // menu caption
    QKeySequence shortcut;
    const char16_t* toolTip; // toolbar tooltip, "" when none
};

// Every command once, in the order of the menus.
const std::vector<ExerciseCommandRow>& ExerciseCommandRows();
const ExerciseCommandRow& ExerciseCommandRowOf(ExerciseCommand command);

} // namespace vellumo::exercise
