#pragma once

// What the benchmarks of windows share: the program's main (one QApplication
// on the offscreen platform for the run), the registration of the benchmarks
// that run on both databases, and the timed refresh of a shown tree window.
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "BenchMeasures.h"

namespace tavo::bench {

/// Runs the benchmarks the command line names with one QApplication, on the
/// offscreen platform unless QT_QPA_PLATFORM names another. `beforeRuns` runs
/// once the application and the arguments are set up, before the first
/// benchmark. Returns 1 for arguments the benchmark library does not know.
/// `afterRuns` runs after the last benchmark, with the application still there.
inline int RunWindowBenchmarks(int argc, char** argv,
                               const std::function<void()>& beforeRuns = {},
                               const std::function<void()>& afterRuns = {}) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (beforeRuns) beforeRuns();
    benchmark::RunSpecifiedBenchmarks();
    if (afterRuns) afterRuns();
    benchmark::Shutdown();
    return 0;
}

/// Registers a benchmark for SQLite (pg:0) and PostgreSQL (pg:1), five runs
/// each, in milliseconds of real time: `BENCHMARK(BM_X)->Apply(OnBothDatabases)`.
inline void OnBothDatabases(benchmark::internal::Benchmark* b) {
    b->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

/// Times the tree window's RefreshTree with the window shown at 500 x 700,
/// processing the events each refresh posts within its run.
template <class TWindow>
void TimeTreeRefresh(benchmark::State& state, TWindow& window) {
    window.resize(500, 700);
    window.show();
    for (auto _ : state) {
        if (!window.RefreshTree()) state.SkipWithError("refresh failed");
        QApplication::processEvents();
    }
}

/// Five rounds of `anchor` beside the tree window's RefreshTree (shown at
/// 500 x 700, its posted events processed), each round's ratio printed.
template <class TWindow>
void PrintTreeRounds(const std::string& title, TWindow& window,
                     const std::function<void()>& anchor) {
    window.resize(500, 700);
    window.show();
    PrintRounds(title, 5, anchor, [&] {
        window.RefreshTree();
        QApplication::processEvents();
    });
}

}  // namespace tavo::bench
