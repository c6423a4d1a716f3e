#pragma once
// The page settings of the exercise window as the author changes them: each
// check box stores its exact word, the fixed size of the picture objects
// keeps at most one of width and height, the page name always gives a
// ".htm" page in the working folder, and the working folder, background
// picture and colour, colours and help document are chosen here. No
// widgets: the window passes the author's choices in, the dialogs are
// replaceable services.

#include "exercise/project/exerciseproject.h"
#include "shell/heldfolder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellumo::exercise {

// The settings that are a ticked or unticked box.
enum class PageFlag {
    HelpButton,        // Bouton
    TransparentFrame,  // Transparence
    CheckButton,       // Verif
    Tooltips,          // ImgAlt
    TransparentMoving, // ImgTransparent
    TextBold,
    TextItalic,
    TextUnderlined,
    TitleBold,
    TitleItalic,
    TitleUnderline,
};

// The word stored for a box.
QString StoredFlagWord(PageFlag flag, bool ticked);
// Stores it; true when the window is refreshed after it.
bool SetPageFlag(ExerciseProject& project, PageFlag flag, bool ticked);

// What the two fixed-size boxes show after the author's choice.
struct FixedSizeShown {
    bool enabled = false;
    QString widthText = QStringLiteral("-");
    QString heightText = QStringLiteral("-");
    bool operator==(const FixedSizeShown&) const = default;
};
// What the boxes show for the stored sizes.
FixedSizeShown StoredFixedSize(const ExerciseProject& project);
// Ticking offers width 120; unticking clears both sizes.
FixedSizeShown TickFixedSize(ExerciseProject& project, bool ticked);
// A chosen width clears the height, and the other way round.
FixedSizeShown ChooseFixedWidth(ExerciseProject& project, int width);
FixedSizeShown ChooseFixedHeight(ExerciseProject& project, int height);

// The number lists of the page width box and of the two fixed-size boxes.
struct NumberList {
    int first, last, step;
    QStringList items() const;
};
inline constexpr NumberList kPageWidthList{600, 1400, 50};
inline constexpr NumberList kFixedSizeList{50, 150, 10};

// The boxes whose value is a number of their list.
enum class NumberBox { PageWidth, FixedWidth, FixedHeight };
// A text confirmed in one of these boxes (an item chosen, or a text typed
// and confirmed with Enter or by leaving the box): the item it names is
// stored as the choice of that item would store it. Any other text is
// refused with a message (shown through ask) and nothing changes; the
// window then shows the stored values again.
void ChooseListNumber(ExerciseProject& project, NumberBox box, const QString& text,
                      const std::function<int(const QString&, int, int)>& ask);
// The text the box shows for what is stored.
QString StoredNumberText(const ExerciseProject& project, NumberBox box);

// The page name typed: the text up to its first "." (only its file-name
// part) becomes "<working folder>\<name>.htm"; without a working folder the
// page path stays as it was. A name the project file cannot hold is
// refused: the page path stays and the French reason comes back ("" when
// taken).
QString SetExercisePageName(ExerciseProject& project, const QString& typed);

// The colours chosen with the colour dialog.
enum class PageColour { Page, Frame, Text, TextBackground, Title };
QString& ColourField(ExerciseProject& project, PageColour colour);

struct PageSettingsServices {
    // The folder chooser: "" when cancelled.
    std::function<QString(const QString& prompt)> chooseFolder;
    // The open dialog (start folder, default extension, filter, title): "0"
    // when cancelled.
    std::function<QString(const QString&, const QString&, const QString&, const QString&)> openFile;
    // The colour dialog on a colour: the colour chosen, nothing when
    // cancelled.
    std::function<std::optional<QString>(const QString& colour)> pickColour;
    // A question with the buttons and icon of shell/messages.h.
    std::function<int(const QString& question, int buttons, int icon)> ask;
    // Where the file dialogs start.
    QString startFolder;
};

class PageSettings {
public:
    PageSettings(ExerciseProject& project, PageSettingsServices services);

    // Each returns true when the window is to be refreshed.

    // A new working folder gets its sub-folders and the project's files from
    // the former one; a cancelled choice keeps the former folder.
    bool chooseWorkingFolder();
    // The page background picture, copied into the working folder's img.
    bool chooseBackgroundPicture();
    // After "Oui", the page has no background picture (its copy stays).
    bool removeBackgroundPicture();
    // A page colour replaces the background picture; a cancelled colour
    // dialog keeps both.
    bool chooseBackgroundColour();
    bool chooseColour(PageColour colour);
    // The help document, copied to the top of the working folder.
    bool chooseHelpDocument();

private:
    // The name under which the chosen file, held since the choice, is copied
    // into sub of the working folder for field ("" when it is not): wanted in a folder of
    // the project's own, never through a link; a different file of that
    // name that another part of the project uses is kept and the copy takes
    // a free name of its own; any other is replaced only after "Oui".
    // *held gets that folder as the gate holds it, where the copy is made.
    QString copyNameFor(const shell::HeldChoice& chosen, const QString& sub, const QString& wanted,
                        const QString* field, shell::HeldFolder* held);
    // Tells the author the free name a copy took beside a file in use.
    void tellInUseName(const QString& wanted, const QString& name);

    ExerciseProject& m_project;
    PageSettingsServices m_services;
};

} // namespace vellumo::exercise
