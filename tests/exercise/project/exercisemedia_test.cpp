// The exercise targets of a media attach: each case runs the attach on real
// files, stores the result in a project and checks the project, the media
// folder on disk and the questions asked.

#include "exercise/project/exercisemedia.h"

#include "shell/messages.h"
#include "sounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

// Makes the parent folder first, since QFile does not create it. The content is built from the
// full path, so files of different paths can be told apart. The assertion inside ends just this
// helper; the calling test goes on after a failure.
void Write(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vellumo::testing::MediaHead(path, path.toUtf8()));
}

// Sorts by name with capitals before small letters, which is why the tables expect "Chant.MP3"
// ahead of "a.mp3". A missing folder gives an empty list, not an error.
QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

MobileObject Mobile(const QString& file) {
    return {"/orig/" + file, file, MediaObjectName(file)};
}

} // namespace

// Every case begins with the same project and the same four files in its media folder, so one
// expected listing shows copies, removals and files left alone together.
TEST(ExerciseMedia, ModeEffectsTable) {
    struct Case {
        const char* what;
        // Given both to ExerciseMediaTarget and to StoreExerciseMedia. The value 1 in the last
        // case stands for a mode that belongs to no exercise target and must change nothing.
        int mode;
        const char* chosen; // in the source folder "sons"; "" for none
        // Files written to "sons" before the attach. A second format with the same base name is
        // listed here when it should come along: choosing t.mp3 also brings t.ogg.
        QStringList sources;
        int answer; // to the removal question, 0 when none is expected
        // Expected afterwards.
        bool changed;
        // The whole media folder afterwards, in the order Listing gives, so an extra file fails
        // the case as much as a missing one.
        QStringList media;
        QString audioFile;
        // For a new soundtrack, the mp3 case expects a reload and leaves the player open, while
        // the mp4 case expects the player to be closed and no reload.
        bool reload, closePlayer, refresh;
        // Index of the row written, or -1 when no table row was touched. A new movable object gets
        // 2 because two rows are there before; a new fixed one gets 1.
        int row;
        // Its Source is relative to the temporary folder and is completed at the check. An object
        // left empty means the row is not compared.
        MobileObject mobile; // the row's object (modes 3 and 4)
        FixedObject fixed;   // the row's object (mode 5)
    };
    // "S.MP3" is taken as the soundtrack already in place, so no second file appears beside s.mp3
    // even where the file system tells case apart. With the answer Yes, both s.mp3 and s.ogg go;
    // with No, both stay.
    const Case cases[] = {
        {"soundtrack replaced by a video, old one removed",
         kSoundtrackMedia,
         "v.mp4",
         {"v.mp4"},
         shell::AnswerYes,
         true,
         {"a.mp3", "b.mp4", "v.mp4"},
         "v.mp4",
         false,
         true,
         true,
         -1,
         {},
         {}},
        {"soundtrack replaced by an mp3, old one kept",
         kSoundtrackMedia,
         "t.mp3",
         {"t.mp3", "t.ogg"},
         shell::AnswerNo,
         true,
         {"a.mp3", "b.mp4", "s.mp3", "s.ogg", "t.mp3", "t.ogg"},
         "t.mp3",
         true,
         false,
         true,
         -1,
         {},
         {}},
        {"soundtrack chosen again (any case)",
         kSoundtrackMedia,
         "S.MP3",
         {"S.MP3"},
         0,
         false,
         {"a.mp3", "b.mp4", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         -1,
         {},
         {}},
        {"new movable object with a sibling",
         kNewMobileMedia,
         "Chant.MP3",
         {"Chant.MP3", "Chant.ogg"},
         0,
         true,
         {"Chant.MP3", "Chant.ogg", "a.mp3", "b.mp4", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         true,
         2,
         {"sons/Chant.MP3", "Chant.MP3", "Chant"},
         {}},
        {"edited movable object replaced, earlier file stays",
         kEditedMobileMedia,
         "c.d.wav",
         {"c.d.wav"},
         0,
         true,
         {"a.mp3", "b.mp4", "c.d.wav", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         true,
         1,
         {"sons/c.d.wav", "c.d.wav", "c.d"},
         {}},
        {"edited movable object given its own file",
         kEditedMobileMedia,
         "B.MP4",
         {"B.MP4"},
         0,
         false,
         {"a.mp3", "b.mp4", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         -1,
         {},
         {}},
        {"new fixed audio object",
         kNewFixedMedia,
         "f.ogg",
         {"f.ogg"},
         0,
         true,
         {"a.mp3", "b.mp4", "f.ogg", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         1,
         {},
         {"f.ogg", "0", "0", "aud"}},
        {"new fixed video object",
         kNewFixedMedia,
         "g.webm",
         {"g.webm"},
         0,
         true,
         {"a.mp3", "b.mp4", "g.webm", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         1,
         {},
         {"g.webm", "0", "0", "vid"}},
        {"nothing loaded in the picker",
         kNewMobileMedia,
         "",
         {},
         0,
         false,
         {"a.mp3", "b.mp4", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         -1,
         {},
         {}},
        {"not an exercise target",
         1,
         "z.mp3",
         {"z.mp3"},
         0,
         false,
         {"a.mp3", "b.mp4", "s.mp3", "s.ogg"},
         "s.mp3",
         false,
         false,
         false,
         -1,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files attached by one case cannot show up in the listing
        // of the next.
        QTemporaryDir dir;
        const QString work = dir.filePath("ex");
        for (const char* n : {"s.mp3", "s.ogg", "a.mp3", "b.mp4"})
            Write(work + "/media/" + n);
        for (const QString& n : c.sources)
            Write(dir.filePath("sons/" + n));
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        p.strFolderName = work;
        p.AudioFile = "s.mp3";
        p.AudioFileOrig = "/orig/s.mp3";
        // Values no attach would produce here, so the last two checks can tell "left alone" from
        // "set again".
        p.MediaPath = "/avant";
        p.MediaFilter = "mp3";
        p.MobileObjects.append(Mobile("a.mp3"));
        p.MobileObjects.append(Mobile("b.mp4"));
        p.FixedObjects.append({"a.mp3", "5", "6", "aud"});
        // Row 1 is b.mp4, the object replaced in the edited-object mode. The other modes are
        // expected to give the same results whatever this index holds.
        p.EditedObjectIndex[0] = 1;

        shell::ScriptedMessages messages;
        shell::ScopedMessageService scope(&messages);
        // An answer is queued just for the cases that expect a question; the message count below
        // then proves that no other case asked one.
        if (c.answer) messages.answers = {c.answer};
        const media::AttachRequest target = ExerciseMediaTarget(p, c.mode);
        media::AttachRequest request = target;
        // An empty path stands for a picker in which nothing was loaded.
        request.chosen = *c.chosen ? dir.filePath("sons/" + QString(c.chosen)) : QString();
        const media::AttachResult result = media::AttachMedia(request, {});
        // The chosen path is passed along with the result because the project keeps the place the
        // file came from, in Source or AudioFileOrig, beside the name of the copy.
        const ExerciseMediaEffect effect = StoreExerciseMedia(p, c.mode, request.chosen, result);

        EXPECT_EQ(messages.messages.size(), c.answer ? 1u : 0u);
        EXPECT_EQ(effect.changed, c.changed);
        EXPECT_EQ(Listing(work + "/media"), c.media);
        EXPECT_EQ(p.AudioFile, c.audioFile);
        EXPECT_EQ(p.ReloadSoundtrack, c.reload);
        EXPECT_EQ(effect.closeSoundPlayer, c.closePlayer);
        EXPECT_EQ(effect.refreshEditor, c.refresh);
        EXPECT_EQ(effect.row, c.row);
        // Replacing an edited object keeps two rows; just a successful new object makes three.
        EXPECT_EQ(p.MobileObjects.size(), c.mode == kNewMobileMedia && c.changed ? 3 : 2);
        EXPECT_EQ(p.FixedObjects.size(), c.mode == kNewFixedMedia && c.changed ? 2 : 1);
        if (c.mode == kSoundtrackMedia && c.changed) {
            EXPECT_EQ(p.AudioFileOrig, request.chosen);
        }
        if (c.mobile != MobileObject{}) {
            // Stops the test before a row of -1 would be used as an index.
            ASSERT_GE(c.row, 0);
            EXPECT_EQ(p.MobileObjects[c.row].Source, dir.filePath(c.mobile.Source));
            EXPECT_EQ(p.MobileObjects[c.row].File, c.mobile.File);
            EXPECT_EQ(p.MobileObjects[c.row].Name, c.mobile.Name);
        }
        if (c.fixed != FixedObject{}) {
            EXPECT_EQ(p.FixedObjects[c.row], c.fixed);
        }
        EXPECT_EQ(p.MediaPath, c.changed ? dir.filePath("sons") : QString("/avant"));
        // The filter becomes the last suffix in small letters: "Chant.MP3" gives "mp3" and
        // "c.d.wav" gives "wav".
        EXPECT_EQ(p.MediaFilter, c.changed ? QFileInfo(c.chosen).suffix().toLower() : QString("mp3"));
    }
}

TEST(ExerciseMedia, TargetsSpareWhatObjectsUseAndRefuseWhatCannotBeStored) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    p.strFolderName = "/ex";
    p.AudioFile = "s.mp3";
    p.MobileObjects.append(Mobile("a.mp3"));
    p.MobileObjects.append(Mobile("b.mp4"));
    p.FixedObjects.append({"f.ogg", "0", "0", "aud"});
    p.FixedObjects.append({"pic.png", "0", "0", "img"});

    // The soundtrack's removal question leaves the objects' files alone.
    media::AttachRequest t = ExerciseMediaTarget(p, kSoundtrackMedia);
    EXPECT_EQ(t.mode, kSoundtrackMedia);
    EXPECT_EQ(t.earlier, "s.mp3");
    EXPECT_EQ(t.workFolder, "/ex");
    // Media names of both tables, movable objects first. The picture pic.png is left out, and so
    // is the soundtrack itself, which is what the question is about.
    EXPECT_EQ(t.stillUsed, (QStringList{"a.mp3", "b.mp4", "f.ogg"}));

    p.EditedObjectIndex[0] = 1;
    t = ExerciseMediaTarget(p, kEditedMobileMedia);
    EXPECT_EQ(t.mode, kEditedMobileMedia);
    EXPECT_EQ(t.earlier, "b.mp4");

    // No edited row, or a full table: the picker attaches nothing.
    for (int row : {-1, 2}) {
        // With two rows, -1 means no row and 2 is the first index past the end. Both must be
        // refused.
        p.EditedObjectIndex[0] = row;
        EXPECT_EQ(ExerciseMediaTarget(p, kEditedMobileMedia).mode, 0);
        // The store is handed a successful attach on purpose: it has to check the row again itself
        // and not rely on the target having been refused.
        EXPECT_FALSE(StoreExerciseMedia(p, kEditedMobileMedia, "/s/x.mp3", {true, "x.mp3", {"mp3"}}).changed);
    }
    while (!p.MobileObjects.isFull())
        p.MobileObjects.append(Mobile("m.mp3"));
    while (!p.FixedObjects.isFull())
        p.FixedObjects.append({"f.ogg", "0", "0", "aud"});
    for (int mode : {kNewMobileMedia, kNewFixedMedia}) {
        EXPECT_EQ(ExerciseMediaTarget(p, mode).mode, 0);
        // Same double check for full tables: even a finished attach must not add a row past
        // kMaxObjects.
        EXPECT_FALSE(StoreExerciseMedia(p, mode, "/s/x.mp3", {true, "x.mp3", {"mp3"}}).changed);
    }
    EXPECT_EQ(p.MobileObjects.size(), kMaxObjects);
    EXPECT_EQ(p.FixedObjects.size(), kMaxObjects);
}
