#pragma once
// Turns a presentation project into its web page: the folder html in the
// working folder with the page, its script, the reference picture as PNG,
// the zone pictures, the media variants, the pictures used in texts and the
// fixed element files. Runs in one go; the author is asked through the
// message seam (points in the picture, opening the browser) and the editor
// window follows through the project's PresentationEditorView.

#include "presentation/project/presentationproject.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::presentation {

struct WebPageOptions {
    // Folder holding the fixed element files; empty: "elements" beside the
    // program.
    QString elementsFolder;
    // Shows the written page; empty: the desktop's default browser.
    std::function<void(const QString& pagePath)> openPage;
};

struct WebPageResult {
    enum class Outcome {
        Written,            // page and script written, the author was told
        MissingSetting,     // a required setting is missing: no page (message shown)
        WriteFailed,        // some file could not be written (message shown)
        NoReferencePicture, // the work image is missing or a link: nothing written (message shown)
    };
    Outcome outcome = Outcome::MissingSetting;
    QString pagePath;      // html/<page>.htm (empty when the check stopped first)
    QString scriptPath;    // html/<page>.js
    QString pngPath;       // html/img/<picture>.png
    QStringList unwritten; // files that could not be written
    QStringList refused;   // project files left out of the page: not what their name says
    QString message;       // what the author was told last (French)
    bool pointsDrawn = false;
};

// The variant's file name in the media folder; the media file itself stands
// for its own extension whatever the case of its name.
QString VariantName(const QString& media, const QString& extension);

// workImage: the full-size reference picture the editor holds (the work
// image, pure black being transparent). Updates ValLargeur and ValHauteur
// from the work image file; changes nothing else in the project and nothing
// outside the working folder's html folder.
WebPageResult CreateWebPage(PresentationProject& project, const QImage& workImage,
                            const WebPageOptions& options = {});

} // namespace vellumo::presentation
