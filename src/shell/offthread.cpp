#include "shell/offthread.h"

#include "shell/heldfolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <algorithm>

#ifdef __linux__
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace vellumo::shell {

namespace {

// How far background work lies below the window's thread, in nice steps.
constexpr int kBelowWindow = 10;

} // namespace

void LowerThreadPriority() {
#ifdef __linux__
    // Under Linux's ordinary scheduling QThread's priorities change nothing:
    // a thread's share is its nice value, one for each thread, which the
    // threads it starts inherit. Ten above the process's own (its first
    // thread's) weighs about a tenth of it: enough that the window's thread,
    // woken, takes a processor from background work at once, without
    // leaving that work only what an idle machine has.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (base == -1 && errno != 0) return;
    const int lower = std::min(base + kBelowWindow, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), lower);
    // Qt's pooled threads, which take the parts of a large picture's
    // conversion or scaling, run for whichever thread asked first: one that
    // the window's thread started runs a worker's parts at the window's
    // priority. They are lowered too (a thread may always lower its
    // process's own threads), so a worker's parts wait behind the window.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* task = readdir(tasks)) {
            char path[sizeof "/proc/self/task//comm" + sizeof task->d_name];
            std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", task->d_name);
            char name[32] = {};
            if (FILE* comm = std::fopen(path, "re")) {
                const bool read = std::fgets(name, sizeof name, comm) != nullptr;
                std::fclose(comm);
                if (!read || std::strcmp(name, "Thread (pooled)\n") != 0) continue;
            } else {
                continue;
            }
            const auto tid = static_cast<id_t>(std::strtol(task->d_name, nullptr, 10));
            errno = 0;
            const int now = getpriority(PRIO_PROCESS, tid);
            if (errno == 0 && now < lower) setpriority(PRIO_PROCESS, tid, lower);
        }
        closedir(tasks);
    }
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

void RunOffThread(const std::function<void(const WorkProgress& progress)>& work, const WorkProgress& shown,
                  bool below) {
    // Already off the application's thread (a check inside work run off
    // it), there is no window to keep drawn: the work runs where it is.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work(shown ? shown : WorkProgress([](int) {}));
        return;
    }
    // Lives on the calling thread: the shares reported are queued to it.
    QObject receiver;
    const WorkProgress report = [&receiver, shown](int percent) {
        if (shown)
            QMetaObject::invokeMethod(
                &receiver, [shown, percent] { shown(percent); }, Qt::QueuedConnection);
    };
    QThread* worker = QThread::create([&work, &report, below] {
        if (below) LowerThreadPriority();
        work(report);
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
}

bool RemoveFileOffThread(const QString& path) {
    bool removed = false;
    RunOffThread([&](const WorkProgress&) { removed = QFile::remove(path); });
    return removed;
}

bool RemoveFileOffThread(const HeldFolder& folder, const QString& name) {
    bool removed = false;
    RunOffThread([&](const WorkProgress&) { removed = folder.remove(name); });
    return removed;
}

} // namespace vellumo::shell
