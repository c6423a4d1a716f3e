#pragma once
// Text pieces shared by the presentation page and script writers: the page
// layout values, the escapings of project texts for each place they land in,
// and the media block of a zone. Pure functions of their arguments.

#include "presentation/project/presentationproject.h"
#include "shell/pagenames.h"
#include "shell/webpage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace vellumo::presentation {

// The pieces both modules' pages share (shell/webpage.h).
using shell::FindMediaFile;
using shell::MediaFileExists;
using shell::MediaFolderLookup;
using shell::PageBaseName;
using shell::PageFileBytes;
using shell::WritePageFile;

// Turns a zone or point text (RTF) into the HTML the page shows.
using TextConverter = std::function<QString(const QString& rtf)>;

// Values that place the page's parts, worked out once from the project.
struct PageLayout {
    int L = 4;               // left edge of the picture on the page
    int T = 40;              // top of the area below the title band
    int W = 0;               // picture width and height, as numbers for
    int H = 0;               // the places where they become script code
    int zoneCount = 0;       //
    bool media = false;      // at least one zone has media
    bool columnMode = false; // a text column beside the picture
    bool tooltipMode = false;
};
PageLayout ComputePageLayout(const PresentationProject& project);

// The number a stored decimal text reads as: blanks, an optional sign and
// the digits that follow; anything else reads as 0 from where it starts.
// Beyond a billion either way it reads as a billion.
int NumberValue(const QString& text);

// Name of the page and script files: PageBaseName of the page file.
QString PresentationPageName(const PresentationProject& project);
// File name of the reference picture's PNG: the safe form of ImageFile with
// every occurrence of its extension's text replaced by "png".
QString ReferencePngName(const QString& imageFile);

// The names of every file the page publishes, handed out in one fixed
// order: the program's own files, the pictures used in texts (whose names
// the texts carry), the reference picture, then the background and each
// zone's picture and media formats.
shell::PageFileNames PresentationFileNames(const PresentationProject& project);
// The name the list handed to the reference picture's PNG.
QString PublishedReferenceName(const shell::PageFileNames& names, const QString& imageFile);

// The escapings of each place a project text passes through on its way into
// the page, applied in that order: text shown as HTML, then a JavaScript
// string literal, then a double-quoted HTML attribute.
using shell::HtmlText;                      // & < > and " as references
QString ScriptString(const QString& text);  // \ ' line ends, "</" and "<!"; " as &quot; (shown as HTML)
QString HtmlAttribute(const QString& text); // & and "

// The project texts, each escaped for every place it passes through; the
// converted zone and point texts are HTML already (the converter escapes
// their text and keeps the picture tags the text editor types).
QString TooltipTitle(const QString& title);  // zone title in a Tip call
QString PopupText(const QString& html);      // converted zone text in a Tip call
QString ColumnText(const QString& html);     // converted zone text in the column
QString PointNameEntry(const QString& name); // point name in the names table
// Converted point text in the names table, after "<br/>" even when the
// conversion is empty; a point whose stored text is empty has no entry.
QString PointTextEntry(const QString& html);
QString AttributeScriptText(const QString& text); // any other text in a Tip call

// The colour, size and placement fields as the page shows them: each that
// does not have its form (six hexadecimal digits, a number, one of its
// words) takes its reset value (the picture size, the number it reads as),
// so no field can end the markup it stands in.
struct PageFields {
    QString PictureFond, BaloonSize, BaloonTextColor, FonBulle, BaloonBold, BaloonItalic, BaloonUnderlined;
    QString TitelPlacement, TitelSize, TitelColor, TitelBold, TitelItalic, TitelUnderline;
    QString ValLargeur, ValHauteur;
};
PageFields CheckedPageFields(const PresentationProject& project);

// Minimum and maximum x and y of a zone outline, and the outline rewritten
// from its validated integers ("" when any value is not an integer; empty
// items stay empty and count for no extent).
struct OutlineExtent {
    QString coords;
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
OutlineExtent ParseOutline(const QString& outline);

// The players of a zone's media, each line ended by CR LF; "" without media.
// Only the files exists finds are named (a source per format, the Flash
// fallback for the file itself): "" when it finds none.
// publishedBase: the dotted base the page's list handed to the media ("" for
// its safe form).
QString MediaBlock(const QString& media, const MediaFileExists& exists, const QString& publishedBase = {});

// The files the page loads from the program's elements folder, in the order
// they are copied: each name and the page folder's subfolder it goes to
// ("img" or "" for the page's own folder). The player's files only with media.
using ElementFile = shell::ElementFile;
QList<ElementFile> PageElementFiles(bool media);

} // namespace vellumo::presentation
