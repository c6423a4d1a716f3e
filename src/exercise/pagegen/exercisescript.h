#pragma once
// The exercise script: the drag plug-in, the generated functions that lay
// out the palette, show the enlarged picture and check the answer, and the
// feature detection the page reads. Built whole in memory.

#include "exercise/project/exerciseproject.h"

#include <QList>
#include <QString>

namespace vellumo::exercise {

// Block 1: the published drag plug-in without comments, its default list of
// elements that keep their own interaction widened to the media players;
// lines joined by "\n" (prepared at build time from the npm package).
QString PepPluginBlock();
// Block 3: the feature detection as one line, defining only the global
// Platform with video, audio and _version.
QString PlatformBlock();

// The whole script text, lines joined by CR LF; the file adds the final one
// (WritePageFile). The check functions are written only when the check is
// exactly "Vrai". The result texts come from project.Messages. objects are
// the movable objects the page carries (PageObjects), by index: the check
// counts them and reads their places, numbered as the page numbers them.
QString BuildExerciseScript(const ExerciseProject& project, const QString& paramObjList,
                            const QList<int>& objects);
// The same for a page that carries every movable object.
QString BuildExerciseScript(const ExerciseProject& project, const QString& paramObjList);
// Writes it whole as <pageBase>.js in html, the page folder as the gate
// holds it; false when it is not held or the file could not be written (the
// French reason then in errorText, when given).
bool WriteExerciseScript(const ExerciseProject& project, const shell::HeldFolder& html,
                         const QString& pageBase, const QString& paramObjList, QString* errorText = nullptr);

} // namespace vellumo::exercise
