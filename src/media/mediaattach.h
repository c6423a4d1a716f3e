#pragma once
// Attaching a media file: the format check of an attached file, copying a
// chosen file with its format siblings into a working folder's media
// folder, the removal of the media attached before, and the rules of the
// five attach targets. No window here: the picker and the format check
// window sit on top of these.

#include "shell/heldchoice.h"
#include "shell/heldfolder.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::shell {
class ProjectFileGate;
}

namespace vellumo::media {

// What a file attached under fileName in workFolder/media lacks, given the
// formats the attach copied (extensions of MediaExtensions).
struct FormatCheck {
    QString kindWord;     // "audio", "vidéo", or "" for none
    QStringList expected; // the formats a web page wants, in order
    QStringList copiedFiles;
    QStringList missingFiles;
    // "media path|missing formats", "" when the converter can make none of
    // the missing formats.
    QString request;
    // Why no conversion is offered though formats are missing ("" otherwise).
    QString noConversion;
    bool complete() const { return missingFiles.isEmpty(); }
};
// heldWorkFolder: the working folder where the project's gate holds it (its
// real place, free of links); the request names the file there, as the
// converter opens it at the run, one part at a time without following a
// link. Empty: the request names it under workFolder.
FormatCheck CheckFormats(const QString& fileName, const QString& workFolder, const QStringList& copied,
                         const QString& heldWorkFolder = {});

// Why a chosen file cannot be attached: "" when it can. Only a file held
// (a regular file, or a link to one) with one of the seven media
// extensions, whose name holds no line break and no "|" (the wait list
// splits requests at it), and, once it may be read (no question pending),
// whose content, as held, is what its name says.
QString MediaChoiceError(const shell::HeldChoice& chosen);
// Whether chosen may be taken as media, each refusal told (centred on
// caller): MediaChoiceError, with a link that leaves a received project's
// folder asked about before anything of it is read (shell::AskAboutChoice;
// "Non" tells nothing more), once: the answer stays in chosen.
bool AcceptMediaChoice(shell::HeldChoice& chosen, const QRect& caller);

// Why a file typed into a player's open dialog cannot be taken: "" for an
// mp3, flv or mp4 file. The dialog's filter offers only these, but a name
// typed into it may carry any extension.
QString PlayerKindError(const QString& path);

// The file of format ext beside name: the name itself for its own format
// (never re-cased), otherwise the shared sibling rule.
QString FormatSibling(const QString& name, const QString& ext);

// Asked before a different file of the same name in the media folder is
// replaced; true replaces it.
using ReplaceQuestion = std::function<bool(const QString& name)>;
// That question as every media copy asks it, centred on caller: "Le dossier
// media contient déjà un autre fichier nommé", the name, "Souhaitez-vous le
// remplacer ?"; "Oui" replaces.
ReplaceQuestion AskBeforeReplacing(const QRect& caller);

// Copies chosen and its format siblings into media, a media folder held
// open, under storedName and its siblings when given (a name the project
// file can hold), else under their own names. The chosen file is the one
// file the author chose, read from what was held at the choice, never from
// where its name leads now. Its siblings (its other formats) are read only
// from the folder held then, each opened without following a link at its
// name, a regular file holding media of the kind its name says; any other
// is left out and told (leftOut); none for a choice that was asked about. Nothing is looked at, replaced or
// written in media but through what is held. Returns the formats actually
// in place afterwards (a copy onto itself keeps the file and counts); ok is
// false, and nothing copied, when the chosen file itself could not be put
// in place. withSiblings false copies the chosen file alone.
struct CopyResult {
    bool ok = true;
    QStringList copied;
    bool declined = false; // not ok because the author kept the file of that name
    QString problem;       // not ok because of the media folder: the French reason
    bool diskFull = false; // not ok because the disk is full
    // The files beside the chosen one that were not read, each as the
    // format check tells it ("- name : why").
    QStringList leftOut;
};

// Why nothing may be written into mediaFolder (a working folder's "media",
// as the author knows it), judged in work, its working folder held: the
// NotARealFolderText of that folder when a link or a file stands there, ""
// when it is a real folder of its working folder or does not exist.
QString MediaFolderProblem(const shell::HeldFolder& work, const QString& mediaFolder);
CopyResult CopyWithSiblings(const shell::HeldChoice& chosen, const shell::HeldFolder& media,
                            const ReplaceQuestion& replace, const QString& storedName = {},
                            bool withSiblings = true);
// The media folder of workFolder, held from the working folder gate holds
// (made when missing). Invalid when it cannot be held, or without a gate:
// a folder is never taken by its name. *problem then gets why when it is a
// link or a file (NotARealFolderText).
shell::HeldFolder HeldMediaFolder(const shell::ProjectFileGate* gate, const QString& workFolder,
                                  QString* problem = nullptr);

// Why a copy that is not ok and was not declined failed, for the author.
QString CopyFailureText(const CopyResult& copy, const QString& name);

// The files of the earlier media (earlier and its siblings in media, the
// media folder held) that may be offered for deletion: never the chosen
// file or its siblings, never a name in stillUsed. Empty when the earlier
// media is the chosen one.
QStringList EarlierMediaToRemove(const QString& earlier, const QString& chosen,
                                 const shell::HeldFolder& media, const QStringList& stillUsed);

// The question asked before name is deleted from the media folder. The
// "Supprimer" entry words it with a blank before "du dossier".
QString RemovalQuestion(const QString& name, bool deleteEntry);

// What each attach target does.
struct AttachModeRules {
    bool valid = false;
    bool loadsEarlier = false;  // the picker opens with the earlier file
    bool offersRemoval = false; // the earlier media may be deleted
    bool deleteEntry = false;   // "Supprimer" is offered
    bool refreshesEditor = false;
    QString section; // settings section of the remembered folder
};
AttachModeRules RulesForMode(int mode);

// One validation of the picker. earlier: the file attached before ("" for
// none); stillUsed: media names that other zones or objects still use.
struct AttachRequest {
    int mode = 0;
    // The file chosen, by its name: taken (shell::HeldChoice::Take) by the
    // attach itself when choice holds nothing (a driver handing a name).
    QString chosen;
    QString earlier;
    QString workFolder;
    QStringList stillUsed;
    QRect caller;
    // The project's gate: nothing is copied nor removed in a working folder
    // that is not the project's own, and nothing at all without one.
    const shell::ProjectFileGate* gate = nullptr;
    // The file as held when it was chosen (a window's dialog or drop), with
    // the author's answer about it: what the attach reads and copies.
    shell::HeldChoice choice;
};
struct AttachResult {
    bool attached = false; // the caller then stores name in its target
    QString name;
    QStringList copied;
    // Not attached because the author answered "Non" to replacing the file
    // of that name: the picker stays open for another choice.
    bool declined = false;
    // The files beside the chosen one left out (CopyResult::leftOut).
    QStringList leftOut;
};
// Refusals and the removal question go through the message seam. The
// remembered folder and extension are written to the mode's section.
AttachResult AttachMedia(const AttachRequest& request, const ReplaceQuestion& replace);

} // namespace vellumo::media
