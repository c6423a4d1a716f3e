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
// it turned off: its version asked, it answers ENOSYS or EOPNOTSUPP) builds
// none: the program then runs with only what its own options forbid it.
// Any other failure to make the rules, or to enter them, is a refusal (the
// same errors among them once the kernel told its version): the program
// must not be started.

#include <QList>
#include <QString>

#include <memory>

namespace vellumo::platform {

// The highest Landlock version the running kernel offers; 0 when it offers
// none; minus the error when the kernel could not be asked (-EMFILE, ...).
int LandlockAbi();

// Why a confinement could not be set up, in French, for the author: what
// failed and the system's cause (error, an errno value).
enum class ConfinementStep { Rules, Entering };
QString ConfinementFailureText(ConfinementStep step, int error);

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
    // Inactive where the kernel offers no Landlock; refused (error()) when
    // it offers it and the rules could not be made: nothing may be started
    // then. A rule that cannot be added only narrows what the program may
    // reach, and is left out.
    static std::unique_ptr<FileConfinement> Build(const QList<int>& readable, const QList<int>& writable,
                                                  const QString& programFolder);

    bool active() const { return m_ruleset >= 0; }
    // The error that kept the rules from being made; 0 when none did.
    int error() const { return m_error; }
    // In the child, between fork and exec: system calls only, nothing that
    // allocates. From then on the process and whatever it runs are confined.
    // 0 once confined (or with nothing to enter); else the error the kernel
    // gave, and the child must not go on.
    int enter() const noexcept;
    // Done with in the parent once the child has started: it keeps its own.
    void release();

private:
    int m_ruleset = -1;
    int m_error = 0;
};

} // namespace vellumo::platform
