// Wall time of one frame of the "Game" scene's logic on the empty and the nearly full board,
// without Google Benchmark, so that the same program builds natively and for the browser (run
// under node): bench/web_run.sh puts the two side by side. The fastest of several rounds counts.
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
constexpr long kFramesPerRound = 2000;
constexpr int kRounds = 7;

double FastestNanosecondsPerFrame(bench::BoardKind kind, const std::string& assets) {
    bench::BoardRig rig(kind, assets);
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
