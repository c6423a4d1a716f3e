#pragma once
// A project opened again in place, once a restore has put a version back,
// is read through the folders its gate held, never found again by its
// names: the folder of its file or its working folder may have become a
// link, or been renamed, since the opening.

#include "shell/heldfolder.h"

#include <QString>

namespace vellumo::shell {

// What the gate of the project held when the restore began.
struct HeldProject {
    QString file;        // the project file as the project names it
    QString key;         // its real path, as judged at the opening
    HeldFolder folder;   // its folder, held since
    QString work;        // the working folder as the project names it
    HeldFolder workHeld; // that folder, held since (invalid when not the project's own)
};

// While one lives, the opening of held.file reads the file in held.folder
// (ReadJudgedProjectFile) and the gate it begins keeps the folders held.
class ReopeningInPlace {
public:
    explicit ReopeningInPlace(HeldProject held);
    ~ReopeningInPlace();
    ReopeningInPlace(const ReopeningInPlace&) = delete;
    ReopeningInPlace& operator=(const ReopeningInPlace&) = delete;
    // The project being reopened when path names its file; null otherwise.
    static const HeldProject* of(const QString& path);
    // The same for the key of a file an opening judged so.
    static const HeldProject* ofKey(const QString& key);
};

} // namespace vellumo::shell
