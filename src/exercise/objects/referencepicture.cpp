#include "exercise/objects/referencepicture.h"

#include "exercise/objects/gradient.h"
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/textobject.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "exercise/project/pictureimport.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/colors.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kModule2 = QStringLiteral("Module2");
const QString kImg = QStringLiteral("img");
// The shares of the panel once the picture is prepared: the reduced copy
// read back, then the work copy written; the settings take the rest.
constexpr int kReadBackShare = 20;
constexpr int kWrittenShare = 90;

void RecordPictureFolder(ExerciseProject& project) {
    shell::WriteIni(kModule2, QStringLiteral("FolderName"), project.strFolderName);
    shell::WriteIni(kModule2, QStringLiteral("ImgPath"), project.ImgPath);
    shell::WriteIni(kModule2, QStringLiteral("ImgFilter"), project.ImgFilter);
}

void Measured(ExerciseProject& project, QSize size) {
    project.ValLargeur = QString::number(size.width());
    project.ValHauteur = QString::number(size.height());
}

void MeasureReference(ExerciseProject& project) {
    // The file the gate opens for the project, never the name read again:
    // the picture just written is the project's own.
    Measured(project,
             shell::MeasureProjectPicture(project.FileGate, project.OrigImageFile, project.OrigImageFile));
}

} // namespace

void RemoveUnusedWorkPicture(const ExerciseProject& project, const shell::HeldFolder& img,
                             const QString& former) {
    if (former.isEmpty() || !former.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return;
    QStringList named{shell::BareFileName(project.ImageFile), shell::GetFileName(project.OrigImageFile),
                      shell::BareFileName(project.ImportedPictureName),
                      shell::BareFileName(project.strBackgroundImage)};
    for (const MobileObject& object : project.MobileObjects)
        named << shell::BareFileName(object.File);
    for (const FixedObject& object : project.FixedObjects)
        if (object.Kind == QLatin1String("img")) named << shell::BareFileName(object.Content);
    if (named.contains(former, Qt::CaseInsensitive)) return;
    shell::RemoveFileOffThread(img, former);
}

MakerOutcome MakeReferencePicture(ExerciseProject& project, MakerSettings s, const QRect& caller) {
    MakerOutcome outcome{false, s.plainColour, s.colour1, s.colour2};
    if (s.heightText.isEmpty()) {
        shell::ShowMessage(QStringLiteral("Vous n'avez pas défini la") + kCrLf +
                               QStringLiteral("hauteur de cette image de fond"),
                           shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle, caller);
        return outcome;
    }
    // An empty or a huge picture is refused rather than written.
    bool number = false;
    const int height = s.heightText.toInt(&number);
    if (!number || height < kMinMadeHeight || height > kMaxMadeHeight) {
        shell::ShowMessage(QStringLiteral("La hauteur de l'image de fond doit être comprise") + kCrLf +
                               QStringLiteral("entre 1 et 10000 pixels."),
                           shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle, caller);
        return outcome;
    }
    bool transparent = false;
    if (!s.gradient && !s.plainColour) {
        if (shell::ShowMessage(QStringLiteral("Vous n'avez pas défini la") + kCrLf +
                                   QStringLiteral("couleur de cette image de fond.") + kCrLf + kCrLf +
                                   QStringLiteral("Souhaitez-vous créer un fond transparent ?"),
                               shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                               caller) != shell::AnswerYes)
            return outcome;
        transparent = true;
    }
    if (project.strFolderName.isEmpty() ||
        !project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::MadePicture,
                                               caller))
        return outcome;

    QImage picture(qMax(1, project.PageWidth), height, QImage::Format_RGB32);
    if (transparent) {
        picture.fill(QColor(0, 0, 0));
    } else if (!s.gradient) {
        // Pure black is the transparency key: a black the author chose is
        // raised to the nearest visible colour.
        if (*s.plainColour == 0) outcome.plainColour = 1;
        picture.fill(shell::ColorValueToQColor(*outcome.plainColour));
    } else {
        if (outcome.colour1 == 0) outcome.colour1 = 1;
        if (outcome.colour2 == 0) outcome.colour2 = 1;
        picture.fill(Qt::white);
        DrawGradient(picture, outcome.colour1, outcome.colour2, s.style);
    }
    const QString name = QStringLiteral("imgref.bmp");
    const QString path = QDir(project.strFolderName).filePath(kImg + u'/' + name);
    // Saved in img as the gate holds it: an img that leads elsewhere gets
    // nothing.
    QString error;
    const shell::HeldFolder img = HeldWorkSubfolder(project, kImg, &error);
    if (!img.valid() || !shell::SavePicture(picture, img.placeOf(name), &error)) {
        shell::ShowMessage(QStringLiteral("L'image de fond n'a pas pu être enregistrée.") + kCrLf + path +
                               kCrLf + img.shownAs(error, img.path()),
                           shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
        return outcome;
    }
    project.OrigImageFile = path;
    project.ImportedPictureName = QStringLiteral("imgref.bmp");
    project.ImageFile = project.ImportedPictureName;
    if (ExerciseEditorView* view = project.editorView()) view->showReferencePicture(path);
    MeasureReference(project);
    project.ImgPath = shell::GetParentFolder(path);
    project.ImgFilter = QStringLiteral("bmp");
    RecordPictureFolder(project);
    RefreshEditor(project);
    outcome.made = true;
    return outcome;
}

bool TakeReferencePicture(ExerciseProject& project, const QString& chosen, const QRect& caller) {
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenPicture,
                                               caller))
        return false;
    // A file that is no whole picture, one the author said "Non" to, or a
    // folder img that cannot be held (a link), takes nothing in and changes
    // nothing. Everything below reads the file held as chosen, and every
    // copy, save and delete acts in img as held here, whatever either name
    // leads to later.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(&project.FileGate, chosen, caller, &problem);
    const std::unique_ptr<QFile> file = choice.open();
    const shell::HeldFolder held = file ? HeldWorkSubfolder(project, kImg, &problem) : shell::HeldFolder();
    if (!held.valid()) {
        if (!problem.isEmpty())
            shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, caller);
        return false;
    }
    const QString img = QDir(project.strFolderName).filePath(kImg);
    // A name the project file cannot hold is replaced by one it can.
    const QString stored = shell::StorableFileName(shell::GetFileName(chosen));
    QImage picture = LoadKeyedPicture(*file, chosen);
    const ShrinkResult shrink =
        picture.isNull() ? ShrinkResult{} : ShrinkPicture(project, picture, *file, chosen, 0, 0, stored);
    if (shrink.reduced && !shrink.written) return false; // the author was told
    shell::TellRenamedCopy(chosen, stored, caller);
    const QString formerImage = shell::BareFileName(project.ImageFile);
    const QString formerOrig = shell::GetFileName(project.OrigImageFile);
    project.FileGate.choose(choice);
    project.OrigImageFile = chosen;
    project.ImportedPictureName = stored;
    if (shrink.reduced) {
        project.OrigImageFile = shrink.path;
        project.ImportedPictureName = shrink.importedName;
    } else if (choice.copyTo(held, stored)) {
        // The copy under the source's name is the one an opening looks for:
        // with it, the author's own project opens without a question. When
        // the project file could not name the chosen file, or it was a
        // received link she said "Oui" to, it names the copy.
        project.OrigImageFile = shell::ChosenFileSource(choice, QDir(img).filePath(stored));
    }
    const QString ext = shell::GetFileExtension(project.OrigImageFile);
    // The work copy is a bitmap, written under the name it is stored as
    // (letter case matters here).
    const bool bitmap = ext == u"png" || ext == u"jpg" || ext == u"jpeg";
    project.ImageFile = bitmap
                            ? shell::SiblingName(project.ImportedPictureName.toLower(), QStringLiteral("bmp"))
                            : project.ImportedPictureName;
    project.ImgPath = shell::GetParentFolder(project.OrigImageFile);
    project.ImgFilter = ext;
    // The reduced copy read back (the large decode freed meanwhile), the
    // work copy written and the settings saved, each of which waits for the
    // disk: off the window's thread, in one run of the panel.
    RunWithPictureProgress([&](const shell::WorkProgress& report) {
        if (shrink.reduced) {
            const std::unique_ptr<QFile> reduced = held.openFile(shrink.importedName);
            picture = reduced ? shell::LoadImageGdiPlus(*reduced, false).value_or(QImage()) : QImage();
        }
        report(kReadBackShare);
        if (bitmap)
            shell::SavePicture(picture, held.placeOf(project.ImageFile), nullptr, [&](int percent) {
                report(kReadBackShare + percent * (kWrittenShare - kReadBackShare) / 100);
            });
        else if (!held.hasFile(project.ImageFile))
            choice.copyTo(held, project.ImageFile);
        picture = QImage();
        report(kWrittenShare);
        RecordPictureFolder(project);
        report(100);
    });
    // The bitmap made for the former reference goes once nothing names it.
    if (formerImage.compare(formerOrig, Qt::CaseInsensitive) != 0)
        RemoveUnusedWorkPicture(project, held, formerImage);
    if (ExerciseEditorView* view = project.editorView())
        view->showReferencePicture(QDir(img).filePath(project.ImageFile));
    // The reduced copy as the project's own, else the file held as chosen.
    if (shrink.reduced)
        MeasureReference(project);
    else
        Measured(project, shell::MeasurePictureFile(*file, chosen, project.OrigImageFile));
    return true;
}

bool ChooseReferencePicture(ExerciseProject& project, const QRect& caller,
                            const std::function<void()>& taken) {
    if (!project.strFolderName.isEmpty() && exerciseServices().createProjectFolders)
        exerciseServices().createProjectFolders(project);
    QString start = project.ImgPath;
    if (start.isEmpty()) start = project.strFolderName;
    if (start.isEmpty()) start = shell::DocumentsFolder();
    shell::appState().DialogStartFolder = start;
    const QString chosen = exerciseServices().openDialog(
        start, QStringLiteral("jpg"),
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers bitmap (*.bmp)|*.bmp|Fichiers png "
                       "(*.png)|*.png|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez l'image sur laquelle vous voulez travailler (obligatoire)"), QString());
    // Without a working folder there is nowhere to put the work copy.
    const bool take = !chosen.isEmpty() && chosen != u"0" && !project.strFolderName.isEmpty() &&
                      TakeReferencePicture(project, chosen, caller);
    if (take && taken) taken();
    RefreshEditor(project);
    return take;
}

} // namespace vellumo::exercise
