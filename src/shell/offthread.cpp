#include "shell/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>

namespace vellumo::shell {

void RunOffThread(const std::function<void(const WorkProgress& progress)>& work, const WorkProgress& shown) {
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
    QThread* worker = QThread::create([&work, &report] { work(report); });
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

} // namespace vellumo::shell
