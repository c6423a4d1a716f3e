#include "exercise/objects/movableobjects.h"

#include "exercise/objects/textobject.h"
#include "exercise/project/exercisemedia.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/pictureimport.h"
#include "media/mediaattach.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kModule2 = QStringLiteral("Module2");

bool IsMediaExtension(const QString& ext) {
    return ext == u"mp3" || ext == u"flv" || ext == u"mp4";
}

const QString kImg = QStringLiteral("img");
const QString kMedia = QStringLiteral("media");

// Whether img (held) has something under name, in any letter case.
bool TakenIn(const shell::HeldFolder& img, const QString& name) {
    return img.has(name) || !img.fileAnyCase(name).isEmpty();
}

// The name a chosen picture takes in img (held): its own (with "|" and
// control characters made "_") when free (any letter case counts as taken)
// or when img holds the same file under it, else the first free
// "<base>_<n>.<ext>".
QString FreePictureName(const shell::HeldFolder& img, QString name, const shell::HeldChoice& chosen) {
    // "|" splits the project file's rows and a control character its lines.
    for (QChar& c : name)
        if (c == u'|' || c.category() == QChar::Other_Control) c = u'_';
    if (!TakenIn(img, name)) return name;
    const QString existing = img.fileAnyCase(name);
    if (!existing.isEmpty() && shell::HoldsSameContent(img, existing, chosen)) return existing;
    return shell::FreeFileName(name, [&img](const QString& candidate) { return TakenIn(img, candidate); });
}

void ReferenceNameRefusal(const QRect& caller) {
    shell::ShowMessage(QStringLiteral("Opération impossible !") + kCrLf +
                           QStringLiteral("L'image sélectionnée est identique à l'image de référence.") +
                           kCrLf + kCrLf +
                           QStringLiteral("Faites une copie de cette image sous un autre nom") + kCrLf +
                           QStringLiteral("avant de l'importer dans le projet."),
                       shell::ButtonsOk, shell::IconInformation, shell::kProgramTitle, caller);
}

} // namespace

std::function<void(int)>& PictureProgress() {
    static std::function<void(int)> progress;
    return progress;
}

QStringList& CopiedFormats() {
    static QStringList formats;
    return formats;
}

QStringList& LeftOutBeside() {
    static QStringList leftOut;
    return leftOut;
}

void RunWithPictureProgress(const std::function<void(const shell::WorkProgress& report)>& work) {
    const std::function<void(int)>& progress = PictureProgress();
    // The window shows its panel at once and stays drawn while another
    // thread works.
    if (progress) progress(0);
    shell::RunOffThread(work, progress);
    if (progress) progress(-1);
}

QImage LoadKeyedPicture(QFile& file, const QString& name) {
    const QString ext = shell::GetFileExtension(name);
    QImage picture;
    // Reading the file is most of the wait: it fills the bar up to
    // kDecodeShare, the colour key the rest.
    constexpr int kDecodeShare = 80;
    RunWithPictureProgress([&](const shell::WorkProgress& report) {
        const auto read = [&](int percent) { report(percent * kDecodeShare / 100); };
        if (ext == u"png" || ext == u"jpg" || ext == u"jpeg")
            picture = shell::LoadImageGdiPlus(file, false, read).value_or(QImage());
        else if (shell::CheckPictureFile(file).good() && file.seek(0))
            picture.load(&file, nullptr);
        report(kDecodeShare);
        DD_Declarations::AlphaToColorKey(
            picture, ext, [&](int percent) { report(kDecodeShare + percent * (100 - kDecodeShare) / 100); });
        report(100);
    });
    return picture;
}

std::optional<ImportedObjectPicture> ImportObjectPicture(ExerciseProject& project, const QString& chosen,
                                                         const QRect& caller) {
    if (project.strFolderName.isEmpty()) return std::nullopt;
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenPicture,
                                               caller))
        return std::nullopt;
    // Nothing that is not a whole picture becomes an object, nor one the
    // author said "Non" to, and nothing is taken into an img that cannot be
    // held (a link): what follows reads the file held as chosen, and looks
    // and writes in img as held here, whatever either name leads to later.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(&project.FileGate, chosen, caller, &problem);
    const std::unique_ptr<QFile> file = choice.open();
    const shell::HeldFolder held = file ? HeldWorkSubfolder(project, kImg, &problem) : shell::HeldFolder();
    if (!held.valid()) {
        if (!problem.isEmpty())
            shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, caller);
        return std::nullopt;
    }
    project.FileGate.choose(choice);
    // A name the project file cannot hold is replaced by one it can.
    const QString name = shell::StorableFileName(shell::GetFileName(chosen));
    const QString img = QDir(project.strFolderName).filePath(kImg);
    if (TakenIn(held, name) &&
        name.compare(shell::GetFileName(project.OrigImageFile), Qt::CaseInsensitive) == 0) {
        ReferenceNameRefusal(caller);
        return std::nullopt;
    }
    const QString stored = FreePictureName(held, name, choice);
    const QString copy = QDir(img).filePath(stored);
    shell::TellRenamedCopy(chosen, stored, caller);

    // A picture too large goes into img only as its reduced copy, named
    // after the name the object would store: the object's row names the
    // one file written.
    const QImage picture = LoadKeyedPicture(*file, chosen);
    if (!picture.isNull()) {
        const ShrinkResult shrink = ShrinkPicture(project, picture, *file, chosen, 200, 200, stored);
        if (shrink.reduced) {
            if (!shrink.written) return std::nullopt; // the author was told
            project.ImportedPictureName = shrink.importedName;
            return ImportedObjectPicture{shrink.path, shrink.importedName};
        }
    }
    QString error;
    if (!held.hasFile(stored) && !choice.copyTo(held, stored, &error)) {
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
        return std::nullopt;
    }
    project.ImportedPictureName = stored;
    return ImportedObjectPicture{shell::ChosenFileSource(choice, copy), stored};
}

bool AddPictureObject(ExerciseProject& project, const QRect& caller) {
    if (project.MobileObjects.isFull()) return false;
    if (project.ImgPath.isEmpty()) project.ImgPath = shell::DocumentsFolder();
    const QString chosen = exerciseServices().openDialog(
        project.ImgPath, QStringLiteral("gif"),
        QStringLiteral(
            "Fichiers gif (*.gif)|*.gif|Fichiers jpeg (*.jpg)|*.jpg|Fichiers png (*.png)|*.png|Tous "
            "(*.*)|*.*"),
        QStringLiteral("Sélectionnez une image d'objet"), QString());
    if (chosen.isEmpty() || chosen == u"0") return false;
    const std::optional<ImportedObjectPicture> imported = ImportObjectPicture(project, chosen, caller);
    if (!imported) return false;
    project.MobileObjects.append(
        {imported->listPath, imported->fileName, MediaObjectName(imported->fileName)});
    project.ImgPath = shell::GetParentFolder(chosen);
    RefreshEditor(project);
    return true;
}

ObjectDialog DialogForRow(const ExerciseProject& project, int row) {
    if (row < 0 || row >= project.MobileObjects.size() || project.MobileObjects[row].File.isEmpty())
        return ObjectDialog::None;
    return shell::GetFileExtension(project.MobileObjects[row].File) == u"htm" ? ObjectDialog::Text
                                                                              : ObjectDialog::Media;
}

void OpenObjectDialog(ExerciseProject& project, int row, const ObjectDialogs& dialogs) {
    const ObjectDialog kind = DialogForRow(project, row);
    if (kind == ObjectDialog::None) return;
    project.EditedObjectIndex[0] = row;
    if (kind == ObjectDialog::Text) {
        if (dialogs.textDialog) dialogs.textDialog();
        return;
    }
    shell::AppState& state = shell::appState();
    state.ConversionRequest.clear();
    if (dialogs.mediaDialog) dialogs.mediaDialog();
    if (state.ConversionRequest != u"*") return;
    // The format check replaces "*" with what it finds missing.
    state.ConversionRequest.clear();
    const int edited = project.EditedObjectIndex[0];
    if (edited >= 0 && edited < project.MobileObjects.size() && dialogs.formatCheck)
        dialogs.formatCheck(project.MobileObjects[edited].File, CopiedFormats());
    if (!state.ConversionRequest.isEmpty() && dialogs.converter) dialogs.converter();
}

void AddTextObject(ExerciseProject& project, const ObjectDialogs& dialogs) {
    if (project.MobileObjects.isFull()) return;
    project.EditedObjectIndex[0] = -1;
    if (dialogs.textDialog) dialogs.textDialog();
}

void AddMediaObject(ExerciseProject& project, const ObjectDialogs& dialogs) {
    if (project.MobileObjects.isFull()) return;
    shell::AppState& state = shell::appState();
    state.ConversionRequest.clear();
    if (dialogs.mediaPicker) dialogs.mediaPicker();
    if (!state.ConversionRequest.isEmpty() && state.ConversionRequest != u"*" && dialogs.converter)
        dialogs.converter();
}

QString ChooseObjectFile(ExerciseProject& project) {
    const QString start = project.ImgPath.isEmpty() ? shell::DocumentsFolder() : project.ImgPath;
    const QString path = exerciseServices().openDialog(
        start, QStringLiteral("gif"),
        QStringLiteral("Fichiers images (*.gif;*.jpg;*.png)|*.gif;*.jpg;*.png|Fichiers audio "
                       "(*.mp3)|*.mp3|Fichiers vidéo (*.flv;*.mp4)|*.flv;*.mp4|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez un fichier"), QString());
    return path == u"0" ? QString() : path;
}

shell::HeldChoice TakeObjectFile(ExerciseProject& project, const QString& path, const QRect& caller) {
    if (path.isEmpty()) return {};
    shell::HeldChoice chosen = shell::HeldChoice::Take(path, &project.FileGate);
    if (IsMediaExtension(shell::GetFileExtension(shell::StorableFileName(shell::GetFileName(path)))) &&
        !media::AcceptMediaChoice(chosen, caller))
        return {};
    return chosen;
}

bool ValidateMediaObject(ExerciseProject& project, int index, const QString& name, const QString& newPath,
                         const QRect& caller) {
    return ValidateMediaObject(project, index, name,
                               newPath.isEmpty() ? shell::HeldChoice()
                                                 : shell::HeldChoice::Take(newPath, &project.FileGate),
                               caller);
}

bool ValidateMediaObject(ExerciseProject& project, int index, const QString& name, shell::HeldChoice chosen,
                         const QRect& caller) {
    if (index < 0 || index >= project.MobileObjects.size()) return true;
    project.MobileObjects[index].Name = CleanObjectName(name);
    const QString newPath = chosen.chosen();
    if (!newPath.isEmpty() && !project.strFolderName.isEmpty()) {
        QString file = shell::StorableFileName(shell::GetFileName(newPath));
        const QString ext = shell::GetFileExtension(file);
        if (IsMediaExtension(ext)) {
            if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName,
                                                       shell::WorkFolderWrite::ChosenFile, caller))
                return false;
            // A link of the received project's folder is asked about before
            // anything of it is read (once: when it was chosen in the dialog).
            LeftOutBeside().clear();
            if (!media::AcceptMediaChoice(chosen, caller)) return false;
            // Its name leading elsewhere since the choice: nothing is copied.
            if (const QString changed = chosen.changedText(); !changed.isEmpty()) {
                shell::ShowMessage(changed, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                                   caller);
                return false;
            }
            const QString mediaFolder = QDir(project.strFolderName).filePath(kMedia);
            // Copied into media as the gate holds it; one that cannot be held
            // (a link) is told.
            QString problem;
            const shell::HeldFolder held = HeldWorkSubfolder(project, kMedia, &problem);
            if (!held.valid()) {
                shell::ShowMessage(problem, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                                   caller);
                return false;
            }
            // A file of the name the row stores (whatever the case of the new
            // one) goes onto that name: with its other formats, each file of
            // media it would replace asked about, and the format check after.
            const QString current = shell::BareFileName(project.MobileObjects[index].File);
            file = file.compare(current, Qt::CaseInsensitive) == 0 ? current
                                                                   : shell::StorableCopyName(chosen, held);
            const media::CopyResult copy = media::CopyWithSiblings(
                chosen, held, media::AskBeforeReplacing(caller), file, chosen.mayReadBeside());
            // The row keeps the media it had when the new one is not in place;
            // the author who kept the other file chooses again.
            if (copy.declined) return false;
            if (!copy.ok) {
                shell::ShowMessage(media::CopyFailureText(copy, file), shell::ButtonsOk,
                                   shell::IconExclamation, shell::kProgramTitle, caller);
                return false;
            }
            shell::TellRenamedCopy(newPath, file, caller);
            CopiedFormats() = copy.written();
            LeftOutBeside() = copy.leftOut;
            project.FileGate.choose(chosen);
            MobileObject& row = project.MobileObjects[index];
            row.Source = shell::StorableSourcePath(newPath, QDir(mediaFolder).filePath(file));
            row.File = file;
            project.MediaPath = shell::GetParentFolder(newPath);
            project.MediaFilter = ext;
            shell::WriteIni(kModule2, QStringLiteral("MediaPath"), project.MediaPath);
            shell::WriteIni(kModule2, QStringLiteral("MediaFilter"), project.MediaFilter);
            shell::appState().ConversionRequest = QStringLiteral("*");
        } else {
            const std::optional<ImportedObjectPicture> imported =
                ImportObjectPicture(project, newPath, caller);
            if (!imported) return false;
            MobileObject& row = project.MobileObjects[index];
            row.Source = imported->listPath;
            row.File = imported->fileName;
            project.ImgPath = shell::GetParentFolder(newPath);
            project.ImgFilter = ext;
            shell::WriteIni(kModule2, QStringLiteral("ImgPath"), project.ImgPath);
            shell::WriteIni(kModule2, QStringLiteral("ImgFilter"), project.ImgFilter);
        }
    }
    RefreshEditor(project);
    return true;
}

} // namespace vellumo::exercise
