/*
 * Prepares a media attach for an exercise and records its outcome in the project.
 * ExerciseMediaTarget only reads the project to describe the attach; once the picker has run,
 * StoreExerciseMedia writes the result into the soundtrack fields or an object table and reports
 * what the window must do next. Both calls need the same mode, and for an edited object
 * EditedObjectIndex[0] must still point at the same row in the second call.
 */
#include "exercise/project/exercisemedia.h"

#include "shell/paths.h"

namespace vellumo::exercise {

namespace {

// The index is -1 when no existing row is being edited; a row past the table's current end is
// refused too.
bool ValidEditedRow(const ExerciseProject& p) {
    const int row = p.EditedObjectIndex[0];
    return row >= 0 && row < p.MobileObjects.size();
}

} // namespace

media::AttachRequest ExerciseMediaTarget(const ExerciseProject& p, int mode) {
    media::AttachRequest target;
    target.workFolder = p.strFolderName;
    target.gate = &p.FileGate;
    switch (mode) {
    case kSoundtrackMedia:
        target.earlier = p.AudioFile;
        break;
    case kNewMobileMedia:
        if (p.MobileObjects.isFull()) return target;
        break;
    case kEditedMobileMedia:
        if (!ValidEditedRow(p)) return target;
        target.earlier = p.MobileObjects[p.EditedObjectIndex[0]].File;
        break;
    case kNewFixedMedia:
        if (p.FixedObjects.isFull()) return target;
        break;
    default:
        return target;
    }
    // Set last, so each early return above hands back a target whose mode was never filled in.
    target.mode = mode;
    // The soundtrack's removal question must leave alone what the objects
    // show (and the soundtrack when an object is being replaced).
    const auto use = [&](const QString& name, bool isEarlier) {
        const QString bare = shell::BareFileName(name);
        if (!bare.isEmpty() && !isEarlier && !target.stillUsed.contains(bare)) target.stillUsed << bare;
    };
    // Only the edited row is skipped, not its file name: if rows 2 and 5 both show a.mp3 and row 2
    // is edited, row 5 still puts a.mp3 in stillUsed.
    for (int i = 0; i < p.MobileObjects.size(); ++i)
        use(p.MobileObjects[i].File, mode == kEditedMobileMedia && i == p.EditedObjectIndex[0]);
    for (const FixedObject& f : p.FixedObjects)
        if (f.Kind == u"aud" || f.Kind == u"vid") use(f.Content, false);
    use(p.AudioFile, mode == kSoundtrackMedia);
    return target;
}

ExerciseMediaEffect StoreExerciseMedia(ExerciseProject& p, int mode, const QString& chosen,
                                       const media::AttachResult& result) {
    ExerciseMediaEffect effect;
    if (!result.attached || result.name.isEmpty()) return effect;
    const QString name = result.name;
    const QString source = shell::StorableSourcePath(
        chosen, shell::JoinPath(shell::JoinPath(p.strFolderName, QStringLiteral("media")), name));
    p.FileGate.choose(chosen);
    const MobileObject object{source, name, MediaObjectName(name)};
    switch (mode) {
    case kSoundtrackMedia:
        p.AudioFileOrig = source;
        p.AudioFile = name;
        // Only a sound soundtrack plays in the editor; a video closes the
        // player now rather than leave the old sound playing.
        p.ReloadSoundtrack = shell::IsAudioFileName(name);
        effect.closeSoundPlayer = !p.ReloadSoundtrack;
        break;
    case kNewMobileMedia:
        if (!p.MobileObjects.append(object)) return effect;
        effect.row = p.MobileObjects.size() - 1;
        break;
    case kEditedMobileMedia:
        // Checked again because the picker ran since the target was built.
        if (!ValidEditedRow(p)) return effect;
        effect.row = p.EditedObjectIndex[0];
        p.MobileObjects[effect.row] = object;
        break;
    case kNewFixedMedia:
        if (!p.FixedObjects.append({name, QStringLiteral("0"), QStringLiteral("0"), FixedMediaKind(name)}))
            return effect;
        effect.row = p.FixedObjects.size() - 1;
        break;
    default:
        return effect;
    }
    // Reached only after a completed store; a full table or an invalid row has already returned
    // with changed false and the dialog memory untouched.
    effect.changed = true;
    effect.refreshEditor = mode != kNewFixedMedia;
    p.MediaPath = shell::GetParentFolder(chosen);
    p.MediaFilter = shell::GetFileExtension(name);
    return effect;
}

QString FixedMediaKind(const QString& fileName) {
    const QString x = shell::GetFileExtension(fileName);
    // A name without a dot has no kind, whatever extension was read from it.
    if (!fileName.contains(u'.')) return {};
    if (x == u"mp3" || x == u"ogg" || x == u"wav") return QStringLiteral("aud");
    if (x == u"mp4" || x == u"webm" || x == u"ogv" || x == u"flv") return QStringLiteral("vid");
    return {};
}

QString MediaObjectName(const QString& fileName) {
    const QString name = shell::GetFileName(fileName);
    const int dot = name.lastIndexOf(u'.');
    // A dot in first place does not count as an extension: ".mp3" stays whole, while "a.b.mp3"
    // gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

} // namespace vellumo::exercise
