#pragma once
// A program started on a project's file, kept to that file by the kernel
// (Landlock): it may read and run what the system keeps for every program
// (its programs, libraries and settings), read the files it is handed, and
// write only those of them that were opened for writing. Nothing else in
// the user's folders opens for it, whatever name it is given, a link or
// "/proc/self/cwd" included; it can neither reach the network over TCP nor
// signal a process outside it, where the kernel knows how to forbid those.
//
// The rules are built in the program that starts it, and the child enters
// them between fork and exec. A kernel without Landlock (too old, or with
// it turned off) builds none: the program then runs with only what its own
// options forbid it.

#include <QList>
#include <QString>

#include <memory>

namespace vellumo::platform {

// The highest Landlock version the running kernel offers; 0 when it offers
// none.
int LandlockAbi();

class FileConfinement {
public:
    // Confines nothing.
    FileConfinement() = default;
    ~FileConfinement();
    FileConfinement(const FileConfinement&) = delete;
    FileConfinement& operator=(const FileConfinement&) = delete;

    // The rules for a program lying in programFolder (readable and
    // runnable besides the system's folders) that is handed the open files
    // readable (read only) and writable (read, written and emptied).
    // Inactive where the kernel offers no Landlock.
    static std::unique_ptr<FileConfinement> Build(const QList<int>& readable, const QList<int>& writable,
                                                  const QString& programFolder);

    bool active() const { return m_ruleset >= 0; }
    // In the child, between fork and exec: system calls only, nothing that
    // allocates. From then on the process and whatever it runs are confined.
    // False when the kernel refused: the child must not go on.
    bool enter() const noexcept;
    // Done with in the parent once the child has started: it keeps its own.
    void release();

private:
    int m_ruleset = -1;
};

} // namespace vellumo::platform
