#pragma once
// A picture the author chooses (with a dialog, or dropped on a window), as
// every picture chooser of both modules takes it in: the reference picture,
// the page's background, a zone's picture, a text's picture, a picture
// object and a fixed picture. One way for all of them, so that none reads
// what the author was not asked about.

#include "shell/heldchoice.h"

#include <QRect>
#include <QString>

namespace vellumo::shell {

class ProjectFileGate;

// chosen held where it was handed over (HeldChoice::Take, judged by gate,
// the project's: without one nothing is asked);
// when it lies in a received project's folder and leads elsewhere through a
// link there, the author is asked first, the question naming where it
// leads ("Non" by default), and nothing of it is read on her "Non"; then
// the file held is checked as a whole picture (CheckPictureFile, off the
// window's thread). The chooser reads, copies, measures and reduces only
// the file held (HeldChoice::open, copyTo), never the chosen name again.
// Nothing may be read (HeldChoice::mayRead false) when it is refused:
// *problem then gets what to tell the author (why it could not be held,
// or PictureCheckText), "" after her "Non".
HeldChoice TakeChosenPicture(const ProjectFileGate* gate, const QString& chosen, const QRect& caller,
                             QString* problem);

// What a project records as the source of a file chosen and copied into
// its working folder, copy (the path of its copy there): StorableSourcePath
// of the chosen name; but the copy itself for a received project's link the
// author said "Oui" to, as a copy accepted at an opening is named: the
// project then needs nothing from outside and never names that link.
QString ChosenFileSource(const HeldChoice& choice, const QString& copy);

} // namespace vellumo::shell
