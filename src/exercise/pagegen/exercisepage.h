#pragma once
// The exercise page: the text of the .htm file the learner opens, the
// entries of the movable objects that the script lays out, and the small
// page of each movable text object. Pure functions of the project and of
// what the page needs of the world.

#include "exercise/pagegen/exercisepagetext.h"
#include "exercise/project/exerciseproject.h"
#include "shell/pagenames.h"
#include "shell/webpage.h"

#include <QString>
#include <QStringList>

namespace vellumo::exercise {

// The page text, every line ended by CR LF (the file adds one more: see
// WritePageFile of the page generators).
QString BuildExercisePage(const ExerciseProject& project, const ExercisePageInputs& inputs);

// The movable objects the page carries, by their index in the project:
// every one but a sound or video object of which the page holds no media
// file (missing, a link, or failing its check) and a picture object whose
// picture it goes without (picturesLeftOut). The page numbers them
// 0, 1, ... in this order, and its check counts and places only them.
QList<int> PageObjects(const ExerciseProject& project, const ExercisePageInputs& inputs);

// The entry of movable object i, n its number on the page (its place in
// PageObjects): "'n|markup|width|height'"; "" for an object the page
// leaves out.
QString ObjectEntry(const ExerciseProject& project, int index, const ExercisePageInputs& inputs);
// The entries of PageObjects joined by ","; names, when given, is the
// page's ExercisePageNames, already worked out.
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs);
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs,
                          const shell::PageFileNames& names);

// The names of every file the page publishes (shell::PageFileNames), handed
// out in one fixed order: the program's own files (page, script, element
// files), the reference picture under referenceName (its safe name before
// the list hands it out), the help document, the frames of the text
// objects, then the background, the soundtrack, the movable and the fixed
// objects' pictures and media formats.
shell::PageFileNames ExercisePageNames(const ExerciseProject& project, const QString& pageBase,
                                       const QString& referenceName);
// The name the list handed to the help document (its safe form when none).
QString PublishedHelpDocument(const shell::PageFileNames& names, const QString& stored);
// The language of the page's player ("fr", "en" or "de") for the page's
// language (Langue); French when it is none of the three.
QString PlayerLanguage(const QString& langue);
// The fixed element files the page loads, in the order they are copied; the
// player's files, its translation into the page's language among them, only
// with media.
QList<shell::ElementFile> ExerciseElementFiles(bool media, const QString& langue);

// The small page of a movable text object from its spec.
QString BuildTextObjectPage(const QString& spec);
// The frame file of each movable object, by index ("" for an object that is
// not a text): the safe form of the object's name in plain ASCII letters,
// digits, ".", "_" and "-", at most kTextPageStemLength of them, and ".htm",
// as the page's list hands it out: never the page, its script, the help
// document or another frame on a disk that ignores letter case, never a
// hidden name. A nameless object is "texte.htm".
QStringList TextObjectPageNames(const ExerciseProject& project, const QString& pageBase);
constexpr qsizetype kTextPageStemLength = 64;

} // namespace vellumo::exercise
