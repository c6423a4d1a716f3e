// The restore of a presentation project's archive: refusing a crafted archive
// of 5,000 empty members (goal: well under 1 s, at most 100 ms, where it once
// took over 90 s and left the members in img), and restoring the project's
// real archive, for comparison (goal: under 1 s, what the author waits for
// before the restored project shows).
#include "backupfixture.h"
#include "bakversions.h"

#include "presentation/project/projectbackup.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "verdict.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

void writeEmptyMembers(const QString& path, int count) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(archive, "~Vellumo_tmp/Demo.vpb", zip_source_buffer(archive, "", 0, 0), 0);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "~Vellumo_tmp/img/vide" + QByteArray::number(i) + ".png";
        zip_file_add(archive, name.constData(), zip_source_buffer(archive, "", 0, 0), 0);
    }
    zip_close(archive);
}

void restore(benchmark::State& state, bool crafted) {
    for (auto _ : state) {
        state.PauseTiming();
        DemoProject demo;
        if (crafted)
            writeEmptyMembers(demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb"), 5000);
        else
            presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9));
        shell::ScriptedMessages messages;
        shell::ScopedMessageService scoped(&messages);
        const auto list = vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb"));
        state.ResumeTiming();
        const bool restored =
            shell::RestoreVersion(presentation::RestoreModuleOf(demo.project, {}), list.versions.at(0));
        if (restored == crafted)
            state.SkipWithError(crafted ? "the crafted archive was restored" : "refused");
    }
    state.SetLabel(crafted ? "refused well under 1 s" : "the real archive, for comparison");
    if (crafted)
        SetGoal(state, "time_ms", Relation::AtMost, 100);
    else
        SetGoal(state, "time_ms", Relation::Under, 1000);
}

void BM_RefuseArchiveOf5000EmptyMembers(benchmark::State& state) {
    restore(state, true);
}
void BM_RestoreTheRealArchive(benchmark::State& state) {
    restore(state, false);
}

} // namespace

BENCHMARK(BM_RefuseArchiveOf5000EmptyMembers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestoreTheRealArchive)->Unit(benchmark::kMillisecond)->Iterations(5);
