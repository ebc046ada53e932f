// Wall time of one frame of the "Game" scene's logic on the empty and the nearly full board,
// without Google Benchmark, so that the same program builds natively and for the browser (run
// under node): bench/web_run.sh puts the two side by side. The fastest of several rounds counts.
// Each board first runs for a second unmeasured: under node the module starts on V8's baseline
// code and its optimised code arrives from a background thread, later on a busy machine; a fixed
// number of warm-up frames measured the baseline code there.
//   cellfall_frame_timer [ASSETS_DIR]
//   logic: empty 3392.5 ns/frame, full 4245.5 ns/frame
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/BoardRig.h"

namespace {

constexpr long kWarmupFrames = 120;
constexpr std::chrono::milliseconds kWarmupTime{1000};
constexpr long kFramesPerRound = 2000;
constexpr int kRounds = 15;

double FastestNanosecondsPerFrame(bench::BoardKind kind, const std::string& assets) {
    bench::BoardRig rig(kind, assets);
    rig.Run(kWarmupFrames);
    for (const auto warm = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - warm < kWarmupTime;)
        rig.Run(kWarmupFrames);
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < kFramesPerRound; ++i) rig.Step();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / kFramesPerRound);
    }
    if (rig.Landings() != 0) throw std::runtime_error("the falling piece landed during the measurement");
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : CELLFALL_BENCH_ASSETS;
    try {
        const double empty = FastestNanosecondsPerFrame(bench::BoardKind::Empty, assets);
        const double full = FastestNanosecondsPerFrame(bench::BoardKind::Full, assets);
        std::printf("logic: empty %.1f ns/frame, full %.1f ns/frame\n", empty, full);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cellfall_frame_timer: %s\n", e.what());
        return 2;
    }
}
