#pragma once
// Turns an exercise project into its web page: the folder html of the
// working folder with the element files, every object file and media
// variant, the text-object pages, the published reference picture, the page
// and its script. Runs in one go; the author is asked through the message
// seam (going on without places, opening the browser).

#include "exercise/project/exerciseproject.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::exercise {

struct ExerciseWebPageOptions {
    // Folder holding the fixed element files; empty: "elements" beside the
    // program.
    QString elementsFolder;
    // Shows the written page; empty: the desktop's default browser.
    std::function<void(const QString& pagePath)> openPage;
};

struct ExerciseWebPageResult {
    enum class Outcome {
        Written,            // page and script written, the author was asked about the browser
        NoWorkFolder,       // nothing written (message shown); also without a page file name
        BadSize,            // a page width below 1 or a negative fixed size: nothing written (message shown)
        NoReferencePicture, // the reference picture is missing or a link: nothing written (message shown)
        Cancelled,          // the author stopped at the place question
        WriteFailed,        // page or script could not be written (message shown)
    };
    Outcome outcome = Outcome::NoWorkFolder;
    QString pagePath;      // html/<page>.htm
    QString scriptPath;    // html/<page>.js
    QString referencePath; // html/img/<reference picture>
    bool contoursDrawn = false;
    QStringList refused; // project files left out of the page: not what their name says
    QString message;     // what the author was told last (French)
};

// The places as the page checks them: 49 values each of X and Y, -1 where
// none is stored; object i has left X[2i], right X[2i+1], top Y[2i],
// bottom Y[2i+1].
struct PlaceArrays {
    int X[49];
    int Y[49];
};
PlaceArrays ReadPlaces(const ExerciseProject& project);
// Whether some object has a place (an X value other than -1).
bool HasPlaces(const ExerciseProject& project);

// The reference picture with the place of each of objects (movable objects
// by index: those the page carries) drawn as a dotted rectangle that
// inverts the pixels under it; scale turns page pixels into picture pixels.
// A picture handed over (moved in) is drawn on without a copy.
QImage DrawPlaceContours(QImage picture, const ExerciseProject& project, double scale,
                         const QList<int>& objects);

// The "Créer la page Web" run. Writes back the instruction with "<br>" line
// breaks and, when the author goes on without places, Verif "Faux"; changes
// nothing outside the working folder's html folder.
ExerciseWebPageResult CreateExerciseWebPage(ExerciseProject& project,
                                            const ExerciseWebPageOptions& options = {});

} // namespace vellumo::exercise
