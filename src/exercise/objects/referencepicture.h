#pragma once
// The reference picture: made from a height, a plain colour or a gradient
// (img/imgref.bmp, the page width wide), or chosen from a file (colour key,
// reduced to the page width x 1000, a bitmap work copy of a PNG or JPEG
// file), then measured into the project.

#include "exercise/project/exerciseproject.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vellumo::exercise {

// Heights the maker accepts, in pixels.
inline constexpr int kMinMadeHeight = 1;
inline constexpr int kMaxMadeHeight = 10000;

// What the maker's controls hold.
struct MakerSettings {
    QString heightText;
    bool gradient = false;          // "Dégradé" rather than "Couleur unie"
    std::optional<int> plainColour; // none: the swatch shows "no colour"
    int colour1 = 0xFFFFFF;         // gradient colours (colour values)
    int colour2 = 0;
    int style = 1; // the style list's index; -1 when none is selected
};

// The maker's run: the swatch colours it raised from pure black (the key of
// the transparent parts) to 1, for the window to show.
struct MakerOutcome {
    bool made = false;
    std::optional<int> plainColour;
    int colour1 = 0, colour2 = 0;
};

// "Créer une image": asks for a missing height or colour (a missing plain
// colour may make a transparent picture), paints the picture, saves
// img/imgref.bmp through the program's picture save, sets the reference
// fields, measures it, records the picture folder in the settings and
// refreshes the window.
MakerOutcome MakeReferencePicture(ExerciseProject& project, MakerSettings settings, const QRect& caller = {});

// "Parcourir": the open dialog, then the picture prepared as the reference.
// True when a file was taken: taken then runs before the refresh (the window
// empties the maker's height box and shows "no colour" on the swatch, and the
// refresh fills the box with the picture's height). A cancel changes nothing
// but refreshes.
bool ChooseReferencePicture(ExerciseProject& project, const QRect& caller = {},
                            const std::function<void()>& taken = {});

// Deletes former, a work bitmap the project made in img (held open) for an
// earlier reference picture, when no setting of the project names it any
// more.
void RemoveUnusedWorkPicture(const ExerciseProject& project, const shell::HeldFolder& img,
                             const QString& former);

// The reference picture from a chosen file (the chooser without its dialog).
// A file that is no whole picture is refused with a message: false, and
// nothing taken.
bool TakeReferencePicture(ExerciseProject& project, const QString& chosen, const QRect& caller = {});

} // namespace vellumo::exercise
