#pragma once
// The work image: the reference picture as the editor and the page use it,
// kept in the working folder's img folder. Pure black is its transparent
// colour: almost fully transparent pixels become pure black, and visible pure
// black pixels are lifted to a red of 1 so they stay visible.

#include "presentation/project/presentationproject.h"

#include <QImage>
#include <QString>

#include <functional>

namespace vellumo::presentation {

// Called with the share done, 0 to 100, each time it grows by one point.
using WorkImageProgress = std::function<void(int percent)>;

// The pixel rule over a whole picture (converted to ARGB32 when it is not):
// alpha 0..9 gives (0, 0, 0, 0); an opaque enough pure black gets red 1.
// True when every pixel was fully opaque.
bool ColorKeyPicture(QImage& picture, const WorkImageProgress& progress = {});

// The source picture as the preparation reads it from file, read from its
// start (name gives its kind by its extension): PNG and JPEG keep their
// alpha channel, other formats come in fully opaque. Null when unreadable.
// readShare, when given, follows the share of the file read.
QImage LoadWorkImageSource(QFile& file, const QString& name, const WorkImageProgress& readShare = {});

// The shares of MakeWorkImage's progress reached once the file is read and
// once the pixel rule has run; the bitmap's write takes the rest.
inline constexpr int kWorkImageReadShare = 55;
inline constexpr int kWorkImageKeyedShare = 65;

// Full path of the work image ("" while the folder or the name is missing).
QString WorkImagePath(const PresentationProject& project);

struct WorkImageResult {
    bool ok = false;
    QImage image;  // the work image as its bitmap reads back (RGB32), when ok
    QString error; // French, when not ok
};

// Loads the source a project names, read from the file its gate opened
// (ProjectFileGate::open; one the gate refuses is not read), applies the
// pixel rule and writes the result through the program's routed picture
// save. Touches no project and no window, so it can run on a worker thread.
WorkImageResult MakeWorkImage(const shell::ProjectFileGate& gate, const QString& source,
                              const QString& target, const WorkImageProgress& progress = {});
// The same from source opened already (by its gate, or the file the author
// chose); source is the name the author is told about.
WorkImageResult MakeWorkImage(QFile& opened, const QString& source, const QString& target,
                              const WorkImageProgress& progress = {});

} // namespace vellumo::presentation
