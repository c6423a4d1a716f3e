// The memory an undo of the cut-out editor takes on a 4000x3000 picture:
// rebuilding a level must not copy the pictures it reads, and the picture an
// undo gives back is shared with the stack, not copied.

#include "presentation/zonetools/cutouttools.h"
#include "presentation/zonetools/cutoutundo.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vellumo::presentation::zonetools;

namespace {

// The process's resident memory now or at its peak, in bytes; writing 5 to
// clear_refs starts a new peak.
qint64 resident(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLongLong() * 1024;
    return -1;
}

bool restartPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

TEST(CutoutUndoMemory, TenUndosTakeLessThanOneAndAHalfPicturesMore) {
    const QSize size(4000, 3000);
    const qint64 picture = qint64(size.width()) * size.height() * 4;
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 5 + x / 3) & 255, (x ^ y) & 255);
    }
    CutoutUndoStack stack;
    stack.setBase(photo);
    QImage working = photo;
    for (int i = 0; i < 10; ++i) {
        stack.push(working);
        QPolygon outline;
        for (int k = 0; k < 400; ++k) {
            const double a = k * 2 * M_PI / 400;
            outline << QPoint(int(2000 + (900 + 40 * i) * std::cos(a)), int(1500 + 700 * std::sin(a)));
        }
        working = *PolygonCutout(photo, outline);
        stack.waitPacked();
    }
    ASSERT_TRUE(restartPeak());
    const qint64 before = resident("VmRSS:");
    for (int i = 0; i < 10; ++i) {
        working = stack.pop();
        ASSERT_FALSE(working.isNull());
    }
    const qint64 growth = resident("VmHWM:") - before;
    EXPECT_LT(growth, picture * 3 / 2) << growth / (1024 * 1024) << " MB";
}
