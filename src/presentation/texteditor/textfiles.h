#pragma once
// What the text editor exchanges with the file system: a text saved to or
// loaded from a file as its RTF bytes, and pictures inserted into a text.
// A picture is not embedded in the RTF: it is copied (or converted to PNG)
// into the working folder's img folder, listed in the project's ListImg, and
// named by a small HTML tag typed into the text, which the generated page
// shows as the picture.

#include "presentation/project/presentationproject.h"
#include "shell/scrambler.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellumo::presentation {

// The whole text as written (RTF, one byte a character). An existing file is
// replaced; the file already there stays whole when the write fails.
shell::FileWriteResult WriteTextFile(const QString& path, const QString& rtf);
// The file's bytes as one character each; nothing when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path);

// Widest picture a text shows, in pixels.
inline constexpr int kTextPictureMaxWidth = 180;

// "<img border=0 src=img/NAME width=W />".
QString TextPictureTag(const QString& fileName, int width);

// Where the picture dialog opens and which type it preselects: the last
// picture's folder and extension, else the program folder and "jpg".
QString TextPictureStartFolder(const PresentationProject& project);
QString TextPictureDefaultExtension(const PresentationProject& project);

struct TextPictureResult {
    bool inserted = false;
    QString fileName; // in the working folder's img folder
    int width = 0;
    QString tag;     // to type at the caret
    QString message; // French, when not inserted and the author was not told yet
};

// Puts the chosen picture into the working folder's img folder under its
// safe lower-case name: a PNG file is copied, any other picture is converted
// to PNG (transparent parts black) through the encoder library. A different
// file already holding that name is kept, and the picture takes the next
// free name ("photo_2.png"); the same picture inserted again reuses its file.
// A name the project file cannot hold is made plain and the author told, as
// every copy does ("Żółw.png" becomes "zolw.png"). On success the name is
// added to ListImg. The picture's folder and
// extension are remembered (project and settings file) whatever happens. An
// unreadable picture is reported by the shared measure; a copy or conversion
// that fails gives a message, and then nothing is added. Nothing is written
// through an img folder that is a link: the message then ends with the
// shared linked-folder reason.
TextPictureResult InsertTextPicture(PresentationProject& project, const QString& chosenPath);

} // namespace vellumo::presentation
