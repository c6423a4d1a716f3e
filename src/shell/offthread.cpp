#include "shell/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace vellumo::shell {

void RunOffThread(const std::function<void(const WorkProgress& progress)>& work, const WorkProgress& shown) {
    if (!QCoreApplication::instance()) {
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

} // namespace vellumo::shell
