#pragma once
// The exercise targets of the media picker: the soundtrack (mode 2), a new
// movable media object (mode 3), the movable object being edited (mode 4)
// and a new fixed media object (mode 5). An exercise window command builds
// the picker's target with ExerciseMediaTarget, runs the picker (which
// copies the files and shows the format check), then stores what the picker
// validated with StoreExerciseMedia and acts on the returned effect:
//
//     media::Pr_MediaFile picker(ExerciseMediaTarget(p, mode), player, this);
//     picker.exec();
//     const ExerciseMediaEffect effect =
//         StoreExerciseMedia(p, mode, picker.chosenPath(), picker.result());
//     if (effect.closeSoundPlayer) ...; if (effect.refreshEditor) ...;
//     if (!shell::appState().ConversionRequest.isEmpty())
//         media::ShowConverterWindow(this, 2);
//
// "Supprimer" is only offered for a presentation zone: in these modes the
// picker never removes anything, so there is nothing to store for it.

#include "exercise/project/exerciseproject.h"
#include "media/mediaattach.h"

#include <QString>

namespace vellumo::exercise {

inline constexpr int kSoundtrackMedia = 2;
inline constexpr int kNewMobileMedia = 3;
inline constexpr int kEditedMobileMedia = 4;
inline constexpr int kNewFixedMedia = 5;

// What the picker works on for mode in p: the earlier file (the soundtrack
// in mode 2, the edited row's file in mode 4), the working folder and the
// media names the other objects still use (never offered for deletion).
// The target carries mode 0, so the picker attaches nothing, when mode is
// not an exercise mode, when the edited row (EditedObjectIndex[0]) does not
// hold a movable object, or when the table to append to is full.
media::AttachRequest ExerciseMediaTarget(const ExerciseProject& p, int mode);

// What the window does after the store.
struct ExerciseMediaEffect {
    bool changed = false;          // the project changed: the attach took place
    bool refreshEditor = false;    // modes 2 to 4 (the placement editor shows a fixed object itself)
    bool closeSoundPlayer = false; // mode 2 with a soundtrack that is not an mp3
    int row = -1;                  // the movable or fixed row added or replaced (modes 3 to 5)
};

// Stores an attach the picker validated: chosen is the full source path
// (Pr_MediaFile::chosenPath), result what the attach did. Nothing is stored
// when result.attached is false or the target no longer exists.
//   mode 2: AudioFileOrig = chosen, AudioFile = the name; ReloadSoundtrack
//           set for an mp3, otherwise the sound player is closed.
//   mode 3: a movable object (chosen, name, base name) appended.
//   mode 4: row EditedObjectIndex[0] becomes (chosen, name, base name); a
//           tooltip the author typed is replaced.
//   mode 5: a fixed object (name, "0", "0", its kind) appended.
// MediaPath and MediaFilter take the chosen folder and extension.
ExerciseMediaEffect StoreExerciseMedia(ExerciseProject& p, int mode, const QString& chosen,
                                       const media::AttachResult& result);

// The kind of a fixed media object: "aud" for mp3, ogg and wav, "vid" for
// mp4, webm, ogv and flv, "" for anything else.
QString FixedMediaKind(const QString& fileName);

// A media object's name: its file name without the final extension
// ("Chant.MP3" gives "Chant").
QString MediaObjectName(const QString& fileName);

} // namespace vellumo::exercise
