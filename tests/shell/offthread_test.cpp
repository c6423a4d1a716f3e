// Work off the window's thread runs below it: its own thread and the
// picture library's pooled helpers, whoever started them first.

#include "shell/offthread.h"
#include "threadnice.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using namespace vellumo::testing;

namespace {

// The nice values of the threads the picture library pools.
QList<int> PooledNices() {
    return NicesOfThreadsNamed("Thread (pooled)");
}

} // namespace

TEST(OffThread, WorkAndThePooledHelpersRunBelowTheWindowThread) {
    const int window = NiceOf(ThisThread());
    // A large conversion asked by the window's thread starts the pooled
    // helpers from it, at its priority.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_FALSE(large.convertToFormat(QImage::Format_RGB888).isNull());
    ASSERT_FALSE(PooledNices().isEmpty()) << "the picture library pooled no helper";

    int work = window;
    RunOffThread([&](const WorkProgress&) {
        work = NiceOf(ThisThread());
        // The work's own conversion takes its parts on those helpers.
        EXPECT_FALSE(large.convertToFormat(QImage::Format_RGB888).isNull());
    });
    EXPECT_GT(work, window);
    for (const int helper : PooledNices())
        EXPECT_GT(helper, window) << "a pooled helper runs a worker's parts at the window's priority";
    // The window's thread stays where it was.
    EXPECT_EQ(NiceOf(ThisThread()), window);
}
