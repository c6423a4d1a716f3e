#pragma once
// A sample exercise working folder, built in code so the generation tests,
// the fixture maker and the browser tests use the same exercise.

#include "exercise/project/exerciseproject.h"

#include <QString>

namespace vellumo::testing {

struct ExerciseFixtureOptions {
    QString language = QStringLiteral("Français");
    QString check = QStringLiteral("Vrai"); // Verif
    bool media = false;                     // a movable sound object and its variants
    bool video = false;                     // a movable video object after the sound
    bool contours = false;                  // Placement
    bool shortLines = false;                // the text object on six short lines
    // With a count, the movable objects are that many text objects instead,
    // each of its own text and name, with places.
    int texts = 0;
    // A help document of that name at the top of the working folder, with
    // the help button: a script that sets window.helpDocumentRan.
    QString helpDocument;
};

// Lays out folder as a working folder (img with a 700 x 400 reference
// picture, the object pictures and a fixed picture, media with the sound's
// variants) and fills project with its exercise: three movable objects with
// places (two pictures, one named "l'arbre", and a text), one picture
// without a place, a fixed picture and a fixed text. False when a file could
// not be written.
bool LayOutExerciseFixture(exercise::ExerciseProject& project, const QString& folder,
                           const ExerciseFixtureOptions& options = {});

} // namespace vellumo::testing
