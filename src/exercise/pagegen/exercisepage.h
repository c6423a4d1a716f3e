#pragma once
// The exercise page: the text of the .htm file the learner opens, the
// entries of the movable objects that the script lays out, and the small
// page of each movable text object. Pure functions of the project and of
// what the page needs of the world.

#include "exercise/pagegen/exercisepagetext.h"
#include "exercise/project/exerciseproject.h"

#include <QString>
#include <QStringList>

namespace vellumo::exercise {

// The page text, every line ended by CR LF (the file adds one more: see
// WritePageFile of the page generators).
QString BuildExercisePage(const ExerciseProject& project, const ExercisePageInputs& inputs);

// The entry of movable object i: "'i|markup|width|height'".
QString ObjectEntry(const ExerciseProject& project, int index, const ExercisePageInputs& inputs);
// All entries joined by ","; textPages, when given, are the project's
// TextObjectPageNames, already worked out.
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs);
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs,
                          const QStringList& textPages);

// The small page of a movable text object from its spec.
QString BuildTextObjectPage(const QString& spec);
// The frame file of each movable object, by index ("" for an object that is
// not a text): the safe form of the object's name in plain ASCII letters,
// digits, ".", "_" and "-", at most kTextPageStemLength of them, and ".htm".
// Each is its own file: never the page itself (pageBase + ".htm") nor the
// page's help document, and distinct from the others compared without
// letter case, by "_2", "_3"... A nameless object is "texte.htm".
QStringList TextObjectPageNames(const ExerciseProject& project, const QString& pageBase);
constexpr qsizetype kTextPageStemLength = 64;

} // namespace vellumo::exercise
