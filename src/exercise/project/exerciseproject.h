#pragma once
// The whole state of the exercise module: page settings, the movable and
// fixed object tables, the identity of the project file, the dialog memory
// and the module values the exercise operations share. The program keeps one
// (currentExercise()); windows read and write it in place. Every operation
// takes the project by reference, so tests work on their own instances.

#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/limitedtable.h"

#include <QRect>
#include <QString>

#include <optional>

namespace vellumo::exercise {

// An exercise holds movable objects 0..23 and fixed objects 0..23.
inline constexpr int kMaxObjects = 24;

// One object the learner drags to its place.
struct MobileObject {
    QString Source; // full path of the source file, or the text object's spec
    QString File;   // file name of the copy in img or media, or the text object's spec
    QString Name;   // shown as the object's tooltip and in the editor's list

    bool operator==(const MobileObject&) const = default;
};

// One object laid out on the page that does not move.
struct FixedObject {
    QString Content; // the fixed text's spec, or the picture, audio or video file name
    QString X;       // top-left corner in reference-picture pixels, decimal text
    QString Y;
    QString Kind; // "txt", "img", "aud" or "vid"

    bool operator==(const FixedObject&) const = default;
};

using MobileObjectTable = shell::LimitedTable<MobileObject, kMaxObjects>;
using FixedObjectTable = shell::LimitedTable<FixedObject, kMaxObjects>;

// The six texts of the page's check button and result message, in the
// language chosen for the exercise. The French ones hold "\'" since they
// stand inside single-quoted script strings.
struct CheckMessages {
    QString ButtonCaption;
    QString AllCorrect;
    QString OneWrong;
    QString SomeWrong;
    QString ResultWord;
    QString AttemptsWord;

    bool operator==(const CheckMessages&) const = default;
};

// The texts of the window's controls that carry project fields, as the load
// and save commands read them back.
struct ProjectFieldTexts {
    QString strFolderName;
    QString OrigImageFile;
    QString ImageFile;
    QString OrigBackgroundImage;
    QString strBackgroundImage;
    QString PageWeb;
    QString strTitre;
    QString strConsigne; // line breaks as the text box holds them
    QString strAffiche;
};

// What the exercise operations ask of the window that shows a project. The
// window installs itself on the project; a project without a view (tests,
// drivers) skips these steps.
class ExerciseEditorView {
public:
    virtual ~ExerciseEditorView() = default;
    // The reset's window steps: the colour swatch shows "no colour", the
    // height box is emptied, the reference preview and the fixed-object
    // previews lose their pictures, and the soundtrack player closes.
    virtual void clearEditorView() = 0;
    virtual void setEditorCaption(const QString& caption) = 0;
    // Rewrites the window from the state.
    virtual void refreshEditor() = 0;
    // Frame that message boxes about this project centre on.
    virtual QRect editorFrame() const = 0;
    // The reference picture's preview shows this file.
    virtual void showReferencePicture(const QString& path) { (void)path; }
    // The reference picture's preview tells, instead of a picture, why its
    // work picture is not shown.
    virtual void showReferenceWithheld(const QString& text) { (void)text; }
    // The marker telling that the page has a background picture.
    virtual void showBackgroundMarker(bool shown) { (void)shown; }
    // What the field controls show now; nullopt keeps the state as it is.
    virtual std::optional<ProjectFieldTexts> projectFieldTexts() const { return std::nullopt; }
    // The check preview: the sample result and the button caption.
    virtual void showCheckPreview(const QString& result, const QString& button) {
        (void)result;
        (void)button;
    }
};

class ExerciseProject {
public:
    ExerciseProject() = default;
    ExerciseProject(const ExerciseProject&) = delete;
    ExerciseProject& operator=(const ExerciseProject&) = delete;

    // Fields of the project file, kept as the text the file and the page use.
    QString OrigImageFile;       // full path of the reference picture's source
    int PageWidth = 700;         // page width in pixels
    QString OrigBackgroundImage; // full path of the background picture's source
    QString strFolderName;       // the working folder
    QString PageWeb;             // full path of the page file
    QString strTitre;            // browser title
    QString strConsigne;         // instruction; line breaks CR LF in memory, "<br>" in the file
    QString strAffiche;          // title shown on the page
    QString ImageFile;           // reference picture's work copy in img
    QString ValLargeur;          // reference picture size in pixels, decimal
    QString ValHauteur;
    QString strBackgroundImage; // background picture in img
    QString PictureFond;        // page colour RRGGBB
    QString TextSize;           // instruction font size
    QString TextColor;
    QString FonTexte; // instruction background colour
    QString TextBold; // "font-weight:bold;" or ""
    QString TextItalic;
    QString TextUnderlined;
    QString ScriptPlacement; // "gauche", "centré" or "droite"
    QString TitelSize;       // the shown title's style
    QString TitelColor;
    QString TitelBold; // "bold" or ""
    QString TitelItalic;
    QString TitelUnderline;
    QString PictureTable;                        // colour of the frame around the content
    QString Transparence;                        // "Vrai": the frame has no colour
    QString ImgAlt;                              // "vrai": object names as tooltips
    QString ImgTransparent;                      // "vrai": objects translucent while dragged
    QString Bouton;                              // "Vrai": help button shown
    QString DocumentBouton;                      // full path of the help document's source
    QString DocumentOrigBouton;                  // help document's copy in the working folder
    QString TexteBouton;                         // help button caption
    QString PlacesX;                             // left,right of each object's place, "-1" without one
    QString PlacesY;                             // top,bottom
    QString Verif;                               // "Vrai": check button shown
    QString Langue = QStringLiteral("Français"); // language of the check messages
    QString AudioFileOrig;                       // full path of the soundtrack's source
    QString AudioFile;                           // soundtrack's copy in media
    QString Placement;                           // "Vrai": place contours on the published picture
    int FixedWidth = 0;                          // display size of picture objects, 0 natural
    int FixedHeight = 0;

    MobileObjectTable MobileObjects;
    FixedObjectTable FixedObjects;

    // Identity of the project file (not stored in it).
    QString ProjectPath; // folder
    QString ProjectName; // file name with extension
    // The file this project was opened from or last saved to; "" for a
    // project never saved. Only this file is replaced without a question.
    QString OwnFile;

    // Dialog memory, from section Module2 of the settings file.
    QString ImgPath;
    QString ImgFilter;
    QString MediaPath;
    QString MediaFilter;

    // Module values the exercise operations share (not stored, not reset).
    int EditedObjectIndex[2] = {-1, -1}; // movable object, fixed text; -1 new
    bool ReloadSoundtrack = false;
    QString ImportedPictureName;
    int MaxObjectIndex = kMaxObjects - 1;
    CheckMessages Messages; // set only by SetCheckLanguage
    // What the project may read: every reader of a file it names asks this
    // (set up by each opening).
    shell::ProjectFileGate FileGate;
    // The files the opened project file named by a path for its fixed
    // objects (kept under their bare names): their copies are made like any
    // other source's, once the gate allows it.
    std::vector<shell::WantedCopy> FixedObjectSources;

    ExerciseEditorView* editorView() const { return m_editorView; }
    void setEditorView(ExerciseEditorView* view) { m_editorView = view; }

private:
    ExerciseEditorView* m_editorView = nullptr;
};

// The exercise the program's windows show and edit.
ExerciseProject& currentExercise();

} // namespace vellumo::exercise
