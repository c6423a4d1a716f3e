#pragma once
// What a project may read. A project file can come from anyone and can name
// any file of this computer, so trust never rests on a name it holds: it
// rests on the real folder that holds the project file, on the working
// folders the author chose in this program on this computer, on the files
// the author chose with a dialog and on the author's "Oui". Every reader
// (opening, verification, parameters, working-folder move, page generation
// of both modules) asks the one ProjectFileGate of its project.

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellumo::shell {

// The working folders the author chose or confirmed in this program, kept in
// the settings file: a project naming one of them may read it.
void RememberOwnWorkFolder(const QString& folder);
bool IsRememberedWorkFolder(const QString& folder);

// Whether path (an existing file or folder) lies in folder or below it,
// links resolved; false when either is missing.
bool IsInsideFolder(const QString& path, const QString& folder);

// A copy an opening wants to make: the source a project names and the file
// name it gets in the working folder.
struct WantedCopy {
    QString source;
    QString name;
};

class ProjectFileGate {
public:
    // A new opening of the project whose working folder is workFolder and
    // whose file lies in projectFolder: earlier answers are forgotten. With
    // no project folder (a project made here) nothing is distrusted.
    void begin(const QString& workFolder, const QString& projectFolder);
    // The author confirmed folder as the working folder (a move, a dialog).
    void confirmWorkFolder(const QString& folder);
    // The author chose path with a dialog of this program: it is the
    // project's own from now on.
    void choose(const QString& path);

    // Whether the working folder is the project's own: the project file's
    // folder or below it (even before it is made), or one the author chose
    // here. Nothing is made in a folder that is not.
    bool ownWorkFolder() const;
    // The real folder that holds the project file ("" for a project made here).
    QString projectFolder() const { return m_project; }
    // Whether source is an existing file that is not the project's own.
    bool outside(const QString& source) const;
    // Keeps the wanted copies whose source is outside and not answered yet,
    // and asks about them once, listing the sources ("Non" by default); on
    // "Non" tells which files stay missing. Returns whether it asked.
    bool ask(const std::vector<WantedCopy>& wanted, const QRect& caller);
    // Whether path may be read now: a missing file, the project's own file,
    // one the author chose or accepted; never a refused one.
    bool allowed(const QString& path) const;
    // Whether path may be shown or published: allowed, and never a link (a
    // link is read where it leads, which its name does not tell).
    bool readable(const QString& path) const;
    // Whether the author answered "Oui" for source.
    bool accepted(const QString& source) const;
    // Tells, by name, the files missing from the working folder that a page
    // is made without; a name already told since the opening (in the note
    // after "Non", or by an earlier page) is not told again.
    void tellMissing(const QStringList& names, const QRect& caller);

private:
    bool ownFile(const QString& path) const;
    QString m_work, m_project;
    bool m_workOwn = true;
    QStringList m_accepted, m_refused, m_chosen;
    QStringList m_toldMissing; // copy names
};

// While a page is made, every file it publishes from the working folder is
// read only when the gate of its project allows it (see PublishProjectFile).
class PublishingScope {
public:
    explicit PublishingScope(const ProjectFileGate& gate);
    ~PublishingScope();
    PublishingScope(const PublishingScope&) = delete;
    PublishingScope& operator=(const PublishingScope&) = delete;

private:
    const ProjectFileGate* m_former;
};
// Whether a page being made may publish path: never through a link, and
// only what the gate of the page's project allows.
bool MayPublish(const QString& path);

// The question and the refusal note of ProjectFileGate::ask.
QString OutsideSourcesQuestion(const QStringList& sources);
QString OutsideSourcesRefusedText(const QStringList& names);
// The note of ProjectFileGate::tellMissing.
QString MissingFromPageText(const QStringList& names);
// The question asked when a project names a working folder that is not its
// own (missing here, or elsewhere than its file and never chosen here).
QString ForeignWorkFolderQuestion(const QString& workFolder, const QString& projectFolder, bool exists);

} // namespace vellumo::shell
