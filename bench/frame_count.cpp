// Instructions per frame of game logic, counted by callgrind around the measured frames only:
//   valgrind --tool=callgrind --instr-atstart=no ./cellfall_frame_count --board full --frames 600
// Start-up, the board's set-up and the warm-up frames run uninstrumented.
#include <valgrind/callgrind.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench/BoardRig.h"

namespace {

// Measures a fixed number of game frames on one chosen board. Parse fills these settings from the
// command line, main builds a BoardRig from them and warms it up, and instrumentation is switched
// on just around the measured frames. The landing count read before and after them decides whether
// the result stands.
struct Args {
    bench::BoardKind board = bench::BoardKind::Empty;
    long frames = 600;
    long warmup = 120;
    std::string assets = CELLFALL_BENCH_ASSETS;
};

// from_chars stops at the first character it cannot use: "60x" sets v to 60 but leaves p on the x,
// so the p != end test rejects it. Empty text fails through ec.
long WholeNumber(const std::string& option, const std::string& text) {
    long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < 1 || v > 10'000'000)
        throw std::invalid_argument(option + ": expected a whole number from 1 to 10000000, got '" + text + "'");
    return v;
}

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help") {
            std::cout << "usage: cellfall_frame_count [--board empty|full] [--frames N] [--warmup N] [--assets DIR]\n"
                         "Run under valgrind --tool=callgrind --instr-atstart=no; only the N measured frames are counted.\n";
            std::exit(0);
        }
        // Options other than --help take a value, so a trailing "--board" throws here before argv
        // is read past its last argument.
        if (i + 1 >= argc) throw std::invalid_argument(opt + ": needs a value");
        const std::string value = argv[++i];
        if (opt == "--board") a.board = bench::ParseBoardKind(value);
        else if (opt == "--frames") a.frames = WholeNumber(opt, value);
        else if (opt == "--warmup") a.warmup = WholeNumber(opt, value);
        else if (opt == "--assets") a.assets = value;
        else throw std::invalid_argument("unknown option '" + opt + "'");
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Args a = Parse(argc, argv);
        bench::BoardRig rig(a.board, a.assets);
        rig.Run(a.warmup);
        const int before = rig.Landings();
        // Drops what was counted so far, which matters if callgrind was started with
        // instrumentation already on.
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        rig.Run(a.frames);
        CALLGRIND_STOP_INSTRUMENTATION;
        // A landing changes the board under measurement, so the run ends with 1; exceptions from
        // parsing or set-up end with 2.
        if (rig.Landings() != before) {
            std::cerr << "cellfall_frame_count: the falling piece landed during the measurement\n";
            return 1;
        }
        std::cout << "board " << bench::BoardKindName(a.board) << ": " << rig.LandedCells() << " landed cells, top row "
                  << rig.HighestLandedRow() << ", " << a.frames << " frames measured after " << a.warmup << " warm-up frames"
                  << (RUNNING_ON_VALGRIND ? "" : " (not under valgrind: nothing counted)") << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "cellfall_frame_count: " << e.what() << '\n';
        return 2;
    }
}
