#pragma once
// The exercise's soundtrack: an mp3, flv or mp4 file copied into the
// working folder's media folder, attached through the open dialog or the
// media picker and removed with the offer to delete its copy.

#include "exercise/project/exerciseproject.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::exercise {

// The windows and the player the soundtrack commands reach.
struct SoundtrackHooks {
    std::function<void()> closePlayer;
    std::function<void()> stopPlayer;
    // The format check of the soundtrack (it may set ConversionRequest),
    // given the formats just copied into media.
    std::function<void(const QString& fileName, const QStringList& copied)> formatCheck;
    std::function<void()> converter;
    // The media picker on the soundtrack: attaches and stores it.
    std::function<void()> mediaPicker;
};

// The formats of name present in the working folder's media folder, in the
// media table's order.
QStringList FormatsInMedia(const ExerciseProject& project, const QString& name);

// "Parcourir": the open dialog, then the chosen file attached.
void BrowseSoundtrack(ExerciseProject& project, const SoundtrackHooks& hooks, const QRect& caller = {});

// Attaches chosen as the soundtrack: the same file name as the current one
// (any case) does nothing; otherwise the file is copied first (a failed copy
// is reported and keeps the current soundtrack; another file of its name in
// media is replaced only on "Oui"), then the earlier soundtrack
// is removed as RemoveSoundtrack does, the fields set (an mp3 is loaded into
// the player at the refresh), the format check shown, the converter opened
// when a request is left, and the window refreshed.
void AttachSoundtrack(ExerciseProject& project, const QString& chosen, const SoundtrackHooks& hooks,
                      const QRect& caller = {});

// "Supprimer": the soundtrack is gone whatever the answer; on "Oui" its copy
// in media is deleted (only that file). A file a movable object also plays
// is kept without a question.
void RemoveSoundtrack(ExerciseProject& project, const SoundtrackHooks& hooks, const QRect& caller = {});

// The media picker on the soundtrack ("flv-mp3-Player"): an mp3 in the
// player stops first; the converter follows when a request is left.
void SoundtrackPicker(ExerciseProject& project, const SoundtrackHooks& hooks);

} // namespace vellumo::exercise
