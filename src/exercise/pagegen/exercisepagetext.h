#pragma once
// Text pieces of the exercise page, its object entries and its script:
// the colour and size functions, the page's names, the media rows of a file
// and the escapings of project texts for each place they land in. Pure
// functions of their arguments.

#include "exercise/project/exerciseproject.h"
#include "exercise/project/exercisetree.h"
#include "shell/webpage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace vellumo::exercise {

// The lighter and the darker shade of a colour: each hexadecimal digit moved
// up or down by amount, held at F and 0; a character that is no digit gives
// F and 0.
std::pair<QString, QString> ShadeColor(const QString& colour, int amount);
// The CSS "em" factor of a font size in points.
QString FontSizeToEm(double points);

// What the page needs of the world besides the project.
struct ExercisePageInputs {
    QString programTitle;
    QString pageBase;      // name of the page and script files without extension
    QString referenceName; // the reference picture's name in html/img before the page's list hands it out
    bool media = false;    // the page has players
    // Whether a file of that name is in the working folder's media folder.
    std::function<bool(const QString& mediaFileName)> mediaExists;
    // Size in pixels of a picture in the working folder's img folder (0 x 0
    // when it cannot be read).
    std::function<QSize(const QString& imgFileName)> measure;
    // Whether the page has its help document: without it, no help button.
    bool helpDocument = true;
    // The pictures of img (bare names: background, picture objects, fixed
    // pictures) the page goes without, missing or left out: no broken
    // picture stands in their place.
    QStringList picturesLeftOut;
};

// True when the page has a soundtrack, a movable media object or a fixed
// audio or video object.
bool ExerciseMediaFlag(const ExerciseProject& project);
// The page file's base name: the safe form of its own name without ".htm".
QString ExercisePageBase(const ExerciseProject& project);
// The dotted base of a name ("chant.mp3" gives "chant.").
QString DottedBase(const QString& name);
// The media rows (indexes into shell::MediaExtensions) of a file that exist
// in media: rows 0..2 for audio, 3..5 for video.
QList<int> ExistingMediaRows(const QString& file, bool video, const ExercisePageInputs& inputs);

// Characters the page's one-byte code page lacks, as character references.
QString AnsiCharacterReferences(const QString& markup);
// Plain text in HTML: "&", "<", ">" and the double quote as references.
using shell::HtmlText;
// Text that may hold the markup the editor itself writes (line breaks and
// bold, italic, underline): everything else is shown as text.
QString EditorMarkupText(const QString& text);
// A colour of up to six hexadecimal digits, or the fallback for anything else.
QString CssColour(const QString& colour, const QString& fallback);
// A plain decimal size, or the fallback for anything else.
QString CssNumber(const QString& text, const QString& fallback);
// One of the given CSS fragments, or "" for anything else.
QString CssFragment(const QString& text, const QString& allowed);
// A movable object's name in the page's alt and title attributes ("'" as
// "&#146;").
QString ObjectNameAttribute(const QString& name);
// The same name as the tooltip text inside Tip('...') in an attribute.
QString ObjectNameTooltip(const QString& name);
// A text inside a single-quoted script string.
QString ScriptString(const QString& text);
// A list of numbers separated by "," as stored places, rewritten from the
// numbers it holds ("" stays "").
QString PlaceList(const QString& stored);

} // namespace vellumo::exercise
