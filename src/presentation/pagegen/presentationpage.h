#pragma once
// The presentation page: the text of the .htm file that shows the reference
// picture with its zones, points, pop-ups and text column. A pure function of
// the project; what it needs of the world comes in as arguments.

#include "presentation/pagegen/pagetext.h"
#include "presentation/project/presentationproject.h"

#include <QString>
#include <QStringList>

namespace vellumo::presentation {

struct PageSources {
    MediaFileExists mediaExists; // which media variants are in the media folder
    TextConverter convertText;   // zone and point texts to HTML, called in page order
    QString programTitle;        // shown in the generator line
    // Pictures the page goes without (bare names): a zone's shows as a zone
    // without a picture, a text's and the background are left out, never a
    // broken picture.
    QStringList picturesLeftOut;
};

// What the program builds its pages with: the media folder of the project's
// working folder, the program's RTF converter with the page's options, and
// the program title.
PageSources ProgramPageSources(const PresentationProject& project);

// The page text, every line ended by CR LF (the file adds one more line end:
// see WritePageFile).
QString BuildPresentationPage(const PresentationProject& project, const PageSources& sources);

} // namespace vellumo::presentation
