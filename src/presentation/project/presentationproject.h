#pragma once
// The whole state of the presentation module: page parameters, zones, points,
// pictures used in texts, the identity of the project file, flags, the
// dialog memory and the editor's drawing colours. The program keeps one
// (currentPresentation()); windows read and write it in place and never keep
// a copy of their own. Every operation also takes the project by reference,
// so tests work on their own instances.

#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/limitedtable.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellumo::presentation {

// A presentation holds zones 0..50 and points 0..100.
inline constexpr int kMaxZones = 51;
inline constexpr int kMaxPoints = 101;

// One reactive zone of the reference picture.
struct PresentationZone {
    QString Title;   // as shown in the editor's zone list
    QString Outline; // x,y of every vertex in picture pixels, first vertex repeated at the end
    QString Picture; // zone picture file name in the WorkFolder's img folder, "" = none
    QString Text;    // RTF without CR and LF, "" = none
    QString Media;   // audio or video file name in the WorkFolder's media folder, "" = none

    bool operator==(const PresentationZone&) const = default;
};

// A file that a row of the project file names by its full path where the
// project keeps only the bare name of its copy in the working folder (a
// zone's picture or sound, a picture of a text). The opening copies it
// there (after the author's "Oui" when it lies outside the project's
// folders); the row names the copy from then on, and so does the next save.
struct NamedSource {
    QString source; // as the row names it, a relative name joined to the project file's folder
    QString folder; // "img" or "media"
    QString name;   // the bare name the row keeps
};

// One named point of the reference picture.
struct PresentationPoint {
    QString Name;
    QString X; // decimal integer text, picture pixels
    QString Y;
    QString Text; // RTF without CR and LF, "" = none

    bool operator==(const PresentationPoint&) const = default;
};

using shell::LimitedTable;

using ZoneTable = LimitedTable<PresentationZone, kMaxZones>;
using PointTable = LimitedTable<PresentationPoint, kMaxPoints>;

// What the reset asks of the window that shows a project. The window installs
// itself on the project it shows; a project without a view (tests, drivers)
// simply skips these steps.
class PresentationEditorView {
public:
    virtual ~PresentationEditorView() = default;
    // Empty canvas and reference picture, the caption "<title> <major> ",
    // import disabled, scroll bars at 0.
    virtual void clearEditorView() = 0;
    // Rewrites the window and the parameters dialog from the state.
    virtual void refreshEditor() = 0;
    // Frame that message boxes about this project centre on.
    virtual QRect editorFrame() const = 0;
    // Lays the window out again for its size (after the canvas changed).
    virtual void layoutEditor() {}
    // The window's side of the page-settings check: missing is the index of
    // the first missing setting (see TestConditions), -1 when all are set.
    // On a miss the window disables zone import, ends a zone creation, shows
    // the setting's tab in the parameters dialog and blinks its marker.
    virtual void pageConditionsChecked(int missing) { (void)missing; }
    // The work image file changed or a project was read: the window loads
    // the work image again from the working folder.
    virtual void workImageChanged() {}
    // The work image was just made and written: image holds it as its file
    // reads, and the window shows it without reading the file again.
    virtual void workImageMade(const QImage& image) {
        (void)image;
        workImageChanged();
    }
    // Makes the work image from the reference picture (the window shows its
    // waiting panel meanwhile). False when the view leaves it to the caller.
    virtual bool rebuildWorkImage() { return false; }
    // A project was opened from or saved to path: caption, zone import
    // enabled, the opening hint hidden.
    virtual void projectFileChanged(const QString& path) { (void)path; }
};

class PresentationProject {
public:
    PresentationProject() = default;
    // The state is one object for the life of the program: never copied.
    PresentationProject(const PresentationProject&) = delete;
    PresentationProject& operator=(const PresentationProject&) = delete;

    // Page parameters, all kept as the text the file and the page use.
    QString OrigImageFile;       // full path of the reference picture as chosen
    QString OrigBackgroundImage; // full path of the background picture as chosen, "" = plain colour
    QString strFolderName;       // the WorkFolder, no trailing separator
    QString PageWeb;             // full path of the page file
    QString strTitre;            // browser title
    QString strContent;          // page description
    QString strAffiche;          // title shown on the page
    QString ImageFile;           // work image file name in the WorkFolder's img folder
    QString ValLargeur;          // reference picture width in pixels
    QString ValHauteur;          // reference picture height in pixels
    QString strBackgroundImage;  // background picture file name in the img folder
    QString PictureFond;         // page background colour RRGGBB
    QString BaloonSize;          // tooltip font size in points
    QString BaloonTextColor;
    QString FonBulle;         // tooltip and text column background
    QString BaloonBold;       // "font-weight:bold;" or ""
    QString BaloonItalic;     // "font-style:italic;" or ""
    QString BaloonUnderlined; // "text-decoration:underline;" or ""
    QString TitelPlacement;   // "left", "center" or "right"
    QString TitelSize;
    QString TitelColor;
    QString TitelBold;
    QString TitelItalic;
    QString TitelUnderline;
    QString ZoneTexte;    // "" tooltip, "G" column on the left, "D" column on the right
    QString LargeurBulle; // tooltip width in pixels

    ZoneTable Zones;
    PointTable Points;
    QStringList ListImg; // pictures used in texts, in order of insertion, repeats kept
    // The files the last opened file named by full path in those rows (not
    // stored: the rows keep bare names).
    std::vector<NamedSource> NamedSources;

    // Vertices of the zone being traced, in picture pixels (the editor's
    // hidden lists List4 and List5).
    QStringList TraceX;
    QStringList TraceY;

    // Identity of the project file (not stored in it).
    QString ProjectPath; // folder
    QString ProjectName; // file name with extension
    // The file this project was opened from or last saved to; "" for a
    // project never saved. Only this file is replaced without a question.
    QString OwnFile;

    // Flags. ParametersSaved is program-wide (shell::AppState).
    bool Saved = false;
    bool WorkImageReady = false;
    bool ZoneTracing = false;

    // Dialog memory, from section Module1 of the settings file.
    QString ImgPath;
    QString ImgFilter;
    QString MediaPath;
    QString MediaFilter;

    // Drawing colours of the editor, from section Preferences.
    QString ZLNormalColor;
    QString ZLHighlightColor;
    QString PtNormalColor;
    QString PtHighlightColor;

    // What the project may read: every reader of a file it names asks this
    // (set up by each opening).
    shell::ProjectFileGate FileGate;

    PresentationEditorView* editorView() const { return m_editorView; }
    void setEditorView(PresentationEditorView* view) { m_editorView = view; }

private:
    PresentationEditorView* m_editorView = nullptr;
};

// The presentation the program's windows show and edit.
PresentationProject& currentPresentation();

} // namespace vellumo::presentation
