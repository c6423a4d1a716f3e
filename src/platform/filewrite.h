#pragma once
// Writing a file whole, never leaving a damaged one: the bytes go to a new
// temporary file beside the target, every byte is checked to have reached
// the disk, and only then is the temporary renamed over the target. A full
// disk, a failed write or a kill half-way leaves the old file as it was. A
// symbolic link at the target is replaced by the new file, never followed.
//
// Each temporary is recorded before it is made, in a journal of the
// process's own in the program's folder (TemporaryRecordFolder), and the
// record dropped once it is renamed or removed: the next start removes
// exactly the temporaries a killed process recorded, wherever they lie,
// without listing any folder but that one.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace vellumo::platform {

// Writes bytes as the whole content of path. On failure, path is unchanged,
// no temporary is left, and errorText (when given) gets the French reason
// (WriteFailureText).
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
// The same, calling beforeReplacing once every byte is on the disk, just
// before the new file takes the place of the one at path: what must be
// recorded before a file is replaced is, and a full disk is found before
// anything is recorded.
bool WriteFileWhole(const QString& path, const QByteArray& bytes,
                    const std::function<void()>& beforeReplacing, QString* errorText = nullptr);

// Several files that stand or fall together (a page and its script): each
// is written whole to its temporary first, and only when every one is on
// the disk do they all replace their targets. On failure no target is
// touched (every former file stays), no temporary is left, and errorText
// gets the first reason.
struct FileToWrite {
    QString path;
    QByteArray bytes;
};
bool WriteFilesWhole(const QList<FileToWrite>& files, QString* errorText = nullptr);

// Copies the file from over to the same way (a failed or killed copy never
// removes the file already at to). Copying a file onto itself, under any
// spelling or link, keeps it.
bool CopyFileWhole(const QString& from, const QString& to, QString* errorText = nullptr);
// The same from a file already open, read from its start (a file a
// project's gate opened): its name is never opened again.
bool CopyOpenFileWhole(QIODevice& from, const QString& to, QString* errorText = nullptr);

// Where the program records the temporaries it makes: one journal per
// running process, held locked while it runs (the user's data folder,
// Vellumo/temporaires).
QString TemporaryRecordFolder();
// Removes the temporaries that processes no longer running recorded and
// never renamed nor removed (a kill, a cut power), then their journals;
// those of a running process stay, and so does whatever a running
// process's journal records, whatever a dead one names. A journal is
// opened only when it is a regular file, without blocking: anything else
// of that name (a FIFO, a device, a folder) is passed over, never opened.
// Each temporary is reached through the folder it lies in, opened part by
// part from the root without following a link and found to be the folder
// recorded (device and inode), and removed only when it is still the
// user's regular file of that name, or folder for a folder's record, of
// the device and inode recorded once it was made, a folder removed whole.
// An entry written just before its temporary was made (a kill between the
// two) removes at most a file of that process's own name form, or an empty
// folder of its form. An entry whose folder is away (a USB stick
// unplugged) stays in its journal for a later start, unless that folder
// lay in one this same clean-up removed whole or found gone (a run's
// folder and the files written in it): it is settled, and a journal with
// no entry left goes. No folder is listed but the record folder and the
// recorded folders removed. Returns how many were removed.
int RemoveRecordedTemporaries();

// RemoveRecordedTemporaries on a thread of its own, begun when made: the
// start's window never waits for it, however many entries the journals
// hold. Destroyed, it stops between two entries and waits for its thread;
// what it did not reach stays recorded for a later start.
class TemporariesCleanup {
public:
    TemporariesCleanup();
    ~TemporariesCleanup();
    TemporariesCleanup(const TemporariesCleanup&) = delete;
    TemporariesCleanup& operator=(const TemporariesCleanup&) = delete;

    bool finished() const { return m_finished; }
    // Returns once it has finished.
    void wait();
    // How many it removed, once finished.
    int removed() const { return m_removed; }

private:
    std::atomic<bool> m_stop{false}, m_finished{false};
    std::atomic<int> m_removed{0};
    std::thread m_thread;
};

// The folders recorded by processes no longer running, still there and
// still the folders recorded (reached as RemoveRecordedTemporaries reaches
// them), each as its real place: what a start reads in them before they
// go. Only the record folder is listed.
QStringList DeadRecordedFolders();

// The journal for a temporary another writer of this process makes (a
// library's, a converter's): RecordTemporary before name is made in the
// folder held open as folder (any descriptor of it, O_PATH included),
// RecordTemporaryFolder before a folder of that name is; then
// TemporaryMade with what was made, opened (a folder's descriptor too),
// and TemporaryGone once it is renamed or removed, or was never made. A
// record is 0 when the journal could not take it: the temporary is then
// made unrecorded, and the later calls do nothing.
quint64 RecordTemporary(int folder, const QString& name);
quint64 RecordTemporaryFolder(int folder, const QString& name);
void TemporaryMade(quint64 record, int fd);
void TemporaryGone(quint64 record);

// What a converter's partial output carries between its name and its
// format ("clip.~part-<pid>-<8 hex>.webm"), new at each call: the
// process's id, so that no two programs share the name and the start after
// a kill knows it for a temporary of that process's own, and letters drawn
// for this run, so that no later process of the same id makes a name a
// dead one recorded.
QString NewPartialOutputMark();

// A folder of the program's own for a while (a run's private folder, a
// restore's stage), made in the folder held open as parent and named
// kind + this process's id + "-" + six letters or digits. Recorded in the
// journal before it is made, like the temporaries of writes: the next start
// after a kill removes it, whole. Removed whole when destroyed, unless
// kept, which leaves it, still recorded, to the next start.
class TemporaryFolder {
public:
    TemporaryFolder(int parent, const QString& kind);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // errno of a failed making.
    int error() const { return m_error; }
    QString name() const { return m_name; }
    // The folder made, held open (O_PATH), while this lives.
    int fd() const { return m_fd; }
    void keep() { m_kept = true; }

private:
    int m_parent = -1, m_fd = -1, m_error = 0;
    QString m_name;
    quint64 m_record = 0;
    bool m_kept = false;
};

// Removes the folder name of the folder held open as parent with all it
// holds, each part reached through the descriptor of the one above it and
// never through a link (a link inside is removed itself, never followed).
// Returns whether the folder is gone.
bool RemoveFolderWhole(int parent, const QString& name);

// The home folder and its standard folders (Bureau, Documents,
// Téléchargements, Images, Musique, Vidéos), as the user's folder settings
// name them; those missing here are named all the same.
QStringList UserFolders();

// Whether the process of this id still runs (one of another user counts);
// false for an id of 0 or less.
bool ProcessRuns(qint64 pid);

// How the text of a failed write on a full disk starts.
inline const QString kDiskFullText = QStringLiteral("Le disque est plein");
// The same said as a sentence of its own, after what could not be done.
inline const QString kDiskFullSentence = QStringLiteral("Le disque est plein.");

// "Le disque est plein : ..." when error is a full disk or quota, otherwise
// "Le fichier ... ne peut pas être écrit : <reason>".
QString WriteFailureText(const QString& path, int error);
// The same for a folder that a file or a folder could not be made in:
// "Le disque est plein : ..." or "Le dossier ... ne peut pas être écrit :
// <reason>." (a read-only disk, a refused access).
QString FolderWriteFailureText(const QString& folder, int error);

namespace testing {
// Makes every later write fail with the system error code error (ENOSPC for
// a full disk) after half of its bytes; 0 stops it. For tests where no small
// file system can be made.
// onlyFor: only the writes of files whose path ends so fail (the disk that
// fills up between two files).
void InjectWriteFailure(int error, const QString& onlyFor = {});
// Called with the real folder of each file written whole once its
// temporary holds every byte, before it takes the file's place: a test
// stops a process there, its temporary on the disk.
void SetFilledHook(std::function<void(const QString& folder)> hook);
// Called with the real folder of each file written whole once its
// temporary took the file's place, before the writer goes on.
void SetReplacedHook(std::function<void(const QString& folder)> hook);
// Called on a TemporariesCleanup's thread once it has read the journals of
// running processes, before it acts on any entry of a dead one.
void SetCleanupHook(std::function<void()> hook);
} // namespace testing

} // namespace vellumo::platform
