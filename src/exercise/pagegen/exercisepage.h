#pragma once
// The exercise page: the text of the .htm file the learner opens, the
// entries of the movable objects that the script lays out, and the small
// page of each movable text object. Pure functions of the project and of
// what the page needs of the world.

#include "exercise/pagegen/exercisepagetext.h"
#include "exercise/project/exerciseproject.h"

#include <QString>

namespace vellumo::exercise {

// The page text, every line ended by CR LF (the file adds one more: see
// WritePageFile of the page generators).
QString BuildExercisePage(const ExerciseProject& project, const ExercisePageInputs& inputs);

// The entry of movable object i: "'i|markup|width|height'".
QString ObjectEntry(const ExerciseProject& project, int index, const ExercisePageInputs& inputs);
// All entries joined by ",".
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs);

// The small page of a movable text object from its spec.
QString BuildTextObjectPage(const QString& spec);
// Its file name: the safe form of the object's name and ".htm".
QString TextObjectPageName(const QString& objectName);

} // namespace vellumo::exercise
