#include "exercise/objects/soundtrack.h"

#include "exercise/objects/textobject.h"
#include "exercise/project/exerciseservices.h"
#include "media/mediaattach.h"
#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace vellumo::exercise {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMedia = QStringLiteral("media");

QString MediaFolder(const ExerciseProject& project) {
    return QDir(project.strFolderName).filePath(kMedia);
}

} // namespace

QStringList FormatsInMedia(const ExerciseProject& project, const QString& name) {
    QStringList formats;
    const shell::HeldFolder held = project.FileGate.heldWorkSubfolder(project.strFolderName, kMedia, false);
    for (const QString& e : shell::MediaExtensions())
        if (!e.isEmpty() && held.hasFile(media::FormatSibling(name, e))) formats << e;
    return formats;
}

void BrowseSoundtrack(ExerciseProject& project, const SoundtrackHooks& hooks, const QRect& caller) {
    const QString chosen = exerciseServices().openDialog(
        project.MediaPath.isEmpty() ? shell::DocumentsFolder() : project.MediaPath, QStringLiteral("mp3"),
        QStringLiteral(
            "Fichiers mp3 (*.mp3)|*.mp3|Fichiers Flash Vidéo (*.flv)|*.flv|Fichiers mp4 (*.mp4)|*.mp4"),
        QStringLiteral("Sélectionnez un fichier audio ou vidéo..."), QString());
    if (chosen.isEmpty() || chosen == u"0") return;
    // A name typed into the dialog may carry a kind the soundtrack's player
    // does not take: the author is told which it takes.
    if (const QString error = media::PlayerKindError(chosen); !error.isEmpty()) {
        shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, caller);
        return;
    }
    AttachSoundtrack(project, chosen, hooks, caller);
}

void AttachSoundtrack(ExerciseProject& project, const QString& chosen, const SoundtrackHooks& hooks,
                      const QRect& caller) {
    if (project.strFolderName.isEmpty()) return;
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenFile,
                                               caller))
        return;
    // Held as it is handed over, and a link of the received project's
    // folder asked about before anything of it is read: what is copied is
    // what was held, never where the name leads at the copy.
    shell::HeldChoice held = shell::HeldChoice::Take(chosen, &project.FileGate);
    // A file that is not there is told as the soundtrack has always told it.
    const QString error = !held.held() && held.error() == ENOENT
                              ? QStringLiteral("Fichier non trouvé !") + kCrLf +
                                    QStringLiteral("Vérifiez que le nom de fichier") + kCrLf +
                                    QStringLiteral("ne comporte pas des caractères spéciaux.")
                              : media::MediaChoiceError(held);
    if (error.isEmpty() && !shell::AskAboutChoice(held, caller)) return;
    // The copy goes into media as the gate holds it, never through a name.
    QString refusal;
    const shell::HeldFolder media = HeldWorkSubfolder(project, kMedia, &refusal);
    // A name the project file cannot hold is replaced by one it can.
    const QString name = shell::StorableCopyName(held, media);
    if (name.compare(project.AudioFile, Qt::CaseInsensitive) == 0) return;
    // The new copy first: when it cannot be made, the soundtrack in place
    // stays, copy and all.
    QString told = error.isEmpty() ? media::MediaChoiceError(held) : error;
    if (told.isEmpty()) told = refusal;
    if (!told.isEmpty() || !held.copyTo(media, name)) {
        const QString text = !told.isEmpty() ? told
                                             : QStringLiteral("Erreur de d'accès au fichier !") + kCrLf +
                                                   QStringLiteral("Vérifiez que le nom de fichier et le chemin") +
                                                   kCrLf +
                                                   QStringLiteral("ne comporte pas des caractères spéciaux.");
        shell::ShowMessage(text, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle, caller);
        return;
    }
    // The earlier soundtrack goes first, with its question; only then is the
    // author told the name the new copy took.
    if (!project.AudioFile.isEmpty()) RemoveSoundtrack(project, hooks, caller);
    shell::TellRenamedCopy(chosen, name, caller);
    project.FileGate.choose(held);
    project.AudioFileOrig = shell::StorableSourcePath(chosen, QDir(MediaFolder(project)).filePath(name));
    project.AudioFile = name;
    if (shell::IsAudioFileName(name)) project.ReloadSoundtrack = true;
    shell::AppState& state = shell::appState();
    state.ConversionRequest.clear();
    if (hooks.formatCheck) hooks.formatCheck(name, FormatsInMedia(project, name));
    if (!state.ConversionRequest.isEmpty() && hooks.converter) hooks.converter();
    RefreshEditor(project);
}

void RemoveSoundtrack(ExerciseProject& project, const SoundtrackHooks& hooks, const QRect& caller) {
    const QString kept = shell::BareFileName(project.AudioFile);
    project.AudioFileOrig.clear();
    project.AudioFile.clear();
    RefreshEditor(project);
    if (hooks.closePlayer) hooks.closePlayer();
    // Nothing is removed from a working folder that is not the project's own.
    if (kept.isEmpty() || !project.FileGate.ownWorkFolder()) return;
    // A movable object that plays the same file keeps it: no question.
    for (const MobileObject& row : project.MobileObjects)
        if (shell::BareFileName(row.File).compare(kept, Qt::CaseInsensitive) == 0) return;
    // Deleted only in media as the gate holds it: a media that leads
    // elsewhere (a link) is not offered to delete from, and the author is
    // told why.
    QString refusal;
    const shell::HeldFolder held =
        project.FileGate.heldWorkSubfolder(project.strFolderName, kMedia, false, &refusal);
    if (!held.valid()) {
        if (!refusal.isEmpty())
            shell::ShowMessage(refusal, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               caller);
        return;
    }
    if (shell::ShowMessage(media::RemovalQuestion(kept, false), shell::ButtonsYesNo, shell::IconQuestion,
                           shell::kProgramTitle, caller) == shell::AnswerYes)
        held.remove(kept);
}

void SoundtrackPicker(ExerciseProject& project, const SoundtrackHooks& hooks) {
    if (shell::GetFileExtension(project.AudioFile) == u"mp3" && hooks.stopPlayer) hooks.stopPlayer();
    shell::AppState& state = shell::appState();
    state.ConversionRequest.clear();
    if (hooks.mediaPicker) hooks.mediaPicker();
    if (!state.ConversionRequest.isEmpty() && state.ConversionRequest != u"*" && hooks.converter)
        hooks.converter();
}

} // namespace vellumo::exercise
