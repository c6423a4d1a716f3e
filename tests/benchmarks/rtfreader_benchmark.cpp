// Reads bulleted lists of growing length with the editor's RTF reader; the
// time must grow as the length (an item of the longest list at most 1.5
// times one of the shortest).

#include "platform/rtf.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray bulletedList(int items) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\pard";
    for (int i = 0; i < items; ++i)
        rtf += "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}item\\par ";
    return rtf + "}";
}

void BM_ReadBulletedList(benchmark::State& state) {
    const QByteArray rtf = bulletedList(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        benchmark::DoNotOptimize(vellumo::platform::ReadRtf(rtf, &document));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadBulletedList)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
