#pragma once
// The four page settings without which a presentation can be neither saved
// nor turned into a page: the working folder, the reference picture, the page
// file name and the title shown on the page. The check is core logic; what
// the editor window does about a missing setting (tab, blinking marker, menu
// entries) happens through PresentationEditorView::pageConditionsChecked.

#include "presentation/project/presentationproject.h"

#include <QString>

namespace vellumo::presentation {

// The settings in the order they are checked.
enum PageCondition {
    ConditionWorkFolder = 0,
    ConditionReferencePicture,
    ConditionPageName,
    ConditionPageTitle
};

// The first setting that is missing, -1 when all four are set. Tells nobody.
int FirstMissingCondition(const PresentationProject& project);

// The message that names a missing setting.
QString MissingConditionMessage(int condition);
// Where the parameters dialog shows the setting: its tab and its marker.
int ConditionTab(int condition);
int ConditionSignal(int condition);

// The editor's check: when a setting is missing, tells the author which one
// (the first), lets the window point to it, and returns false; otherwise lets
// the window enable zone import and returns true.
bool TestConditions(PresentationProject& project);

} // namespace vellumo::presentation
