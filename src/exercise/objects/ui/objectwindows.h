#pragma once
// The real windows behind the object and soundtrack commands: the text and
// media object dialogs, the media picker, the format check and the
// converter window, opened over the exercise window.

#include "exercise/objects/movableobjects.h"
#include "exercise/objects/soundtrack.h"

class QWidget;

namespace vellumo::exercise {

class SoundtrackPanel;

ObjectDialogs MakeObjectDialogs(ExerciseProject& project, QWidget* window);
SoundtrackHooks MakeSoundtrackHooks(ExerciseProject& project, QWidget* window, SoundtrackPanel* panel);

// The media picker over window for an exercise target (soundtrack, new or
// edited movable object): what it validates is stored in the project, a
// video soundtrack closes the player, and the window is refreshed.
void RunExercisePicker(ExerciseProject& project, int mode, QWidget* window,
                       SoundtrackPanel* player = nullptr);

} // namespace vellumo::exercise
