// Wall time of one frame of the "Game" scene's logic on the empty and the nearly full board, and
// the ratio of the two. Google Benchmark's own flags apply (--benchmark_repetitions=5, ...); the
// last line sums up the fastest run of each board for scripts:
//   logic: empty 3392.5 ns/frame, full 4245.5 ns/frame, full/empty 1.251
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <string>

#include "bench/BoardRig.h"

namespace {

constexpr long kWarmupFrames = 120;

void GameFrame(benchmark::State& state, bench::BoardKind kind) {
    bench::BoardRig rig(kind, CELLFALL_BENCH_ASSETS);
    rig.Run(kWarmupFrames);
    for (auto _ : state) rig.Step();
    state.counters["cells"] = rig.LandedCells();
    if (rig.Landings() != 0) state.SkipWithError("the falling piece landed during the measurement");
}

BENCHMARK_CAPTURE(GameFrame, empty, bench::BoardKind::Empty)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(GameFrame, full, bench::BoardKind::Full)->Unit(benchmark::kNanosecond);

// Keeps the fastest time per frame of each benchmark while the console shows them as usual.
class FastestKept : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a log or a script reading the last line gets plain text.
    FastestKept() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    std::map<std::string, double> fastest;  // nanoseconds per frame, by benchmark name

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            const double ns = r.GetAdjustedRealTime();  // in the run's unit, nanoseconds here
            auto [it, fresh] = fastest.emplace(r.benchmark_name(), ns);
            if (!fresh && ns < it->second) it->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    FastestKept reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto empty = reporter.fastest.find("GameFrame/empty");
    const auto full = reporter.fastest.find("GameFrame/full");
    if (empty == reporter.fastest.end() || full == reporter.fastest.end()) return 0;  // a filter left one out
    std::cout << std::fixed << std::setprecision(1) << "logic: empty " << empty->second << " ns/frame, full "
              << full->second << " ns/frame, full/empty " << std::setprecision(3) << full->second / empty->second << '\n';
    return 0;
}
