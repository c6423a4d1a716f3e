#pragma once
// Every figure a benchmark holds to a goal is printed in one form, beside
// its goal, with met or missed and the machine's one-minute load when it was
// printed: the machine is shared, and a figure read without its load says
// little.
//
// A benchmark of its own main prints its figures with PrintVerdict. A Google
// Benchmark run sets its figure as a counter and the goal beside it with
// Judge or SetGoal; RunBenchmarks' reporter prints the run's line, then one
// verdict line for each counter that has a goal ("time_ms" stands for the
// run's time an iteration, on the clock; a figure that is not there is
// missed). A family that declares its time linear (Complexity(benchmark::oN))
// is judged on it too: the time an item at its largest size at most 1.5
// times the time an item at its smallest.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace vellumo::testing {

enum class Relation { AtMost, Under, AtLeast };

inline double OneMinuteLoad() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

inline bool GoalMet(double figure, Relation relation, double goal) {
    switch (relation) {
    case Relation::AtMost:
        return figure <= goal;
    case Relation::Under:
        return figure < goal;
    case Relation::AtLeast:
        return figure >= goal;
    }
    return false;
}

inline std::string FigureText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 1000 || value <= -1000 ? "%.0f" : "%.2f", value);
    return text;
}

// One line: what, the figure, the goal, met or MISSED, the load; whether
// the goal was met.
inline bool PrintVerdict(const std::string& what, double figure, Relation relation, double goal,
                         FILE* out = stdout) {
    static const char* const relations[] = {"at most", "under", "at least"};
    const bool met = GoalMet(figure, relation, goal);
    std::fprintf(out, "  %-52s %10s   goal %s %-10s %-6s (load %.1f)\n", what.c_str(),
                 FigureText(figure).c_str(), relations[int(relation)], FigureText(goal).c_str(),
                 met ? "met" : "MISSED", OneMinuteLoad());
    std::fflush(out);
    return met;
}

// The goal counters travel with the run, under the figure's name and a
// suffix that says how the figure is held to them.
inline const char* const kGoalSuffixes[] = {" at most", " under", " at least"};
inline constexpr double kLinearGoal = 1.5;

inline void SetGoal(benchmark::State& state, const std::string& figure, Relation relation, double goal) {
    state.counters[figure + kGoalSuffixes[int(relation)]] = goal;
}

inline void Judge(benchmark::State& state, const std::string& figure, double value, Relation relation,
                  double goal) {
    state.counters[figure] = value;
    SetGoal(state, figure, relation, goal);
}

// The console's report, each run followed by its verdicts.
class VerdictReporter : public benchmark::ConsoleReporter {
public:
    VerdictReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

protected:
    void PrintRunData(const Run& run) override {
        struct Goal {
            std::string figure;
            Relation relation;
            double value;
        };
        std::vector<Goal> goals;
        Run shown = run;
        for (const auto& [name, counter] : run.counters)
            for (int r = 0; r < 3; ++r) {
                const std::string suffix = kGoalSuffixes[r];
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    goals.push_back(
                        {name.substr(0, name.size() - suffix.size()), Relation(r), counter.value});
                    shown.counters.erase(name);
                }
            }
        ConsoleReporter::PrintRunData(shown);
        if (run.error_occurred) return;
        for (const Goal& goal : goals) {
            const auto counter = run.counters.find(goal.figure);
            const double figure = counter != run.counters.end() ? counter->second.value
                                  : goal.figure == "time_ms"    ? RunMilliseconds(run)
                                                                : std::numeric_limits<double>::quiet_NaN();
            PrintVerdict(goal.figure, figure, goal.relation, goal.value);
        }
        judgeGrowth(run);
    }

private:
    static double RunMilliseconds(const Run& run) {
        static const std::map<benchmark::TimeUnit, double> perMs = {{benchmark::kNanosecond, 1e6},
                                                                    {benchmark::kMicrosecond, 1e3},
                                                                    {benchmark::kMillisecond, 1},
                                                                    {benchmark::kSecond, 1e-3}};
        return run.GetAdjustedRealTime() / perMs.at(run.time_unit);
    }

    // The time an item at the family's smallest and largest sizes, from
    // its runs; judged when the framework reports the family's fit.
    void judgeGrowth(const Run& run) {
        const std::string family = run.run_name.function_name;
        if (run.run_type == Run::RT_Iteration && run.complexity == benchmark::oN && run.complexity_n > 0) {
            const double perItem = RunMilliseconds(run) / double(run.complexity_n);
            auto [sizes, inserted] =
                m_growth.try_emplace(family, Growth{run.complexity_n, perItem, run.complexity_n, perItem});
            Growth& g = sizes->second;
            if (!inserted && run.complexity_n < g.smallest)
                g.smallest = run.complexity_n, g.smallestPerItem = perItem;
            if (!inserted && run.complexity_n > g.largest)
                g.largest = run.complexity_n, g.largestPerItem = perItem;
        }
        if (run.report_big_o && m_growth.count(family)) {
            const Growth g = m_growth[family];
            m_growth.erase(family);
            PrintVerdict("an item at size " + std::to_string(g.largest) + " against at " +
                             std::to_string(g.smallest),
                         g.largestPerItem / g.smallestPerItem, Relation::AtMost, kLinearGoal);
        }
    }

    struct Growth {
        int64_t smallest = 0;
        double smallestPerItem = 0;
        int64_t largest = 0;
        double largestPerItem = 0;
    };
    std::map<std::string, Growth> m_growth;
};

// Initialize, run with the verdicts' reporter (unless another format than
// the console's was asked for, which then carries the goals as counters),
// shut down.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    VerdictReporter verdicts;
    benchmark::BenchmarkReporter* asked = benchmark::CreateDefaultDisplayReporter(); // the library's own
    benchmark::RunSpecifiedBenchmarks(dynamic_cast<benchmark::ConsoleReporter*>(asked) ? &verdicts : asked);
    benchmark::Shutdown();
    return 0;
}

} // namespace vellumo::testing
