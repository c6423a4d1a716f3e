#pragma once
// Long work, such as decoding a large picture, run on a thread of its own
// while the calling thread's event loop goes on: the windows stay drawn and
// their timers run (input from the user waits until the work has ended),
// and the progress the work reports reaches the calling thread. Work off
// the window's thread runs below it: on a busy machine the work waits, not
// the window.

#include <QString>

#include <functional>

namespace vellumo::shell {

using WorkProgress = std::function<void(int percent)>;

// Runs work on a worker thread and returns once it has ended. Each share
// done that work reports from its thread is handed to shown on the calling
// thread, in order, all of them before the return; shown may be empty.
// Without an application object, or called from a thread other than the
// application's, the work runs on the calling thread. With below false the
// work runs at the window's own level: work the window waits for before it
// goes on (the start's), which a busy machine must not put off.
void RunOffThread(const std::function<void(const WorkProgress& progress)>& work,
                  const WorkProgress& shown = {}, bool below = true);

// Puts the calling thread below the window's thread: the system then gives a
// processor to the window first, and background work takes what is left.
// Every thread the program starts for such work calls it first (the threads
// of RunOffThread do); threads it starts in turn start below too, and so do
// the picture library's pooled helpers, which take the parts of a large
// conversion for any thread. Calling it again changes nothing.
void LowerThreadPriority();

// Deletes a file off the calling thread: a former work bitmap is hundreds
// of megabytes, whose blocks the file system frees while the window waits.
bool RemoveFileOffThread(const QString& path);
class HeldFolder;
// The same for the file name of a folder held open (HeldFolder::remove).
bool RemoveFileOffThread(const HeldFolder& folder, const QString& name);

} // namespace vellumo::shell
