// How long bringing back a game in play takes: a long game is played headless by a small greedy
// player (each piece slid to the column that leaves the flattest board, then dropped), cut short
// after the minutes asked for, and brought back from its record in a new run, as a start-up
// after a closed window or a killed tab does it. The same program builds natively and for the
// browser (run under node): bench/run.sh and bench/web_run.sh print both. The fastest of a few
// rounds counts; every round must give the game the record was made from.
//   cellfall_resume_timer [MINUTES [ASSETS_DIR]]
//   resume: 10.0 min game (36000 frames, 2143 events, 301 landings) brought back in 41.3 ms (fastest of 5)
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameInProgress.h"
#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 5;
constexpr int kWidth = 10;
constexpr std::uint64_t kSeeds = 100;
constexpr int kWalkBelow = 20;

struct Cell {
    int x, y;
};

// The grid as the dump gives it: its first string is the top row.
bool Filled(const nlohmann::json& grid, int x, int y) {
    const int rows = static_cast<int>(grid.size());
    if (x < 0 || x >= kWidth || y < 0) return true;
    if (y >= rows) return false;
    return grid[static_cast<std::size_t>(rows - 1 - y)].get<std::string>()[static_cast<std::size_t>(x)] == '#';
}

// Where the piece rests when dropped `dx` columns over, scored by the board it leaves (the
// usual weights of a greedy player: low, few holes, even, rows cleared).
double PlacementScore(const nlohmann::json& grid, const std::vector<Cell>& cells, int dx) {
    for (const Cell& c : cells)
        if (Filled(grid, c.x + dx, c.y)) return -1e9;
    int drop = 0;
    for (;; ++drop) {
        bool free = true;
        for (const Cell& c : cells) free = free && !Filled(grid, c.x + dx, c.y - drop - 1);
        if (!free) break;
    }
    const int rows = static_cast<int>(grid.size());
    std::vector<std::vector<bool>> board(static_cast<std::size_t>(rows + 8), std::vector<bool>(kWidth, false));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kWidth; ++x) board[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = Filled(grid, x, y);
    for (const Cell& c : cells) board[static_cast<std::size_t>(c.y - drop)][static_cast<std::size_t>(c.x + dx)] = true;
    int cleared = 0;
    for (auto row = board.begin(); row != board.end();) {
        if (std::all_of(row->begin(), row->end(), [](bool b) { return b; })) {
            row = board.erase(row);
            ++cleared;
        } else {
            ++row;
        }
    }
    int heights[kWidth] = {};
    int holes = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = static_cast<int>(board.size()) - 1; y >= 0; --y)
            if (board[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                if (!heights[x]) heights[x] = y + 1;
            } else if (heights[x]) {
                ++holes;
            }
    }
    int total = 0, bumps = 0;
    for (int x = 0; x < kWidth; ++x) {
        total += heights[x];
        if (x) bumps += std::abs(heights[x] - heights[x - 1]);
    }
    return -0.51 * total + 0.76 * cleared - 0.36 * holes - 0.18 * bumps;
}

struct Played {
    long frames = 0;
    long events = 0;
    long landings = 0;
    std::uint64_t seed = 0;
};

struct Lost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<Cell> CellsOf(const nlohmann::json& active) {
    std::vector<Cell> cells;
    for (const auto& c : active["cells"]) cells.push_back({c[0].get<int>(), c[1].get<int>()});
    return cells;
}

int MinX(const std::vector<Cell>& cells) {
    int m = kWidth;
    for (const Cell& c : cells) m = std::min(m, c.x);
    return m;
}

// The outline alone, wherever the piece is: what tells two walk steps apart.
std::string Outline(std::vector<Cell> cells) {
    int mx = 1 << 20, my = 1 << 20;
    for (const Cell& c : cells) mx = std::min(mx, c.x), my = std::min(my, c.y);
    std::vector<std::pair<int, int>> at;
    for (const Cell& c : cells) at.emplace_back(c.x - mx, c.y - my);
    std::sort(at.begin(), at.end());
    std::string out;
    for (const auto& [x, y] : at) out += std::to_string(x) + ',' + std::to_string(y) + ';';
    return out;
}

// Plays `frames` frames into `folder` and ends the run there, as a closed window does. Each
// piece, once grown in, is walked through its outlines (one walk step at a time), walked back to
// the one that leaves the best board, slid to its column and left to fall at the game's pace,
// nudged left and back right every half second on its way down, as a player keeps fiddling.
Played PlayLongGame(const fs::path& folder, long frames, const std::string& assets, std::uint64_t seed) {
    headless::Options o;
    o.headless = true;
    o.scene = "Game";
    o.seed = seed;
    o.assetsDir = assets;
    o.storeDir = folder.string();
    o.setStore = {{"lesson_done", 1}};
    app::HeadlessSession s(o, "");
    Played p;
    p.seed = seed;
    enum class Phase { Wait, Explore, Turn, Fall } phase = Phase::Wait;
    std::string plannedOn;  // the grid the last piece was placed on: a new grid means a new piece
    std::vector<std::string> outlines;
    std::vector<std::vector<Cell>> seen;
    std::string wanted;
    int targetX = 0, steps = 0;
    long next = 0;
    const auto add = [&](long at, const char* what) {
        s.Add(std::to_string(at) + what);
        ++p.events;
    };
    while (s.world().FramesRun() < frames) {
        const long f = s.world().FramesRun();
        if (f >= next) {
            const nlohmann::json g = s.Dump()["game"];
            if (g.is_null() || g["gameOver"].get<bool>()) throw Lost("the player lost the game at frame " + std::to_string(f));
            const nlohmann::json& active = g["active"];
            const std::string grid = g["grid"].dump();
            next = f + 4;
            if (grid != plannedOn && phase != Phase::Wait && phase != Phase::Fall) phase = Phase::Wait;  // landed meanwhile
            int top = 0;
            if (!active.is_null())
                for (const Cell& c : CellsOf(active)) top = std::max(top, c.y);
            // A piece walks only once it is down in the field (and has grown in).
            if (active.is_null() || active["scale"].get<double>() != 1.0 || (phase == Phase::Wait && top >= kWalkBelow)) {
            } else if (phase == Phase::Wait || (phase == Phase::Fall && grid != plannedOn && top < kWalkBelow)) {
                plannedOn = grid;
                outlines = {Outline(CellsOf(active))};
                seen = {CellsOf(active)};
                ++p.landings;
                add(f, " tap ToggleRotation\n");
                phase = Phase::Explore;
            } else if (phase == Phase::Explore) {
                const std::vector<Cell> cells = CellsOf(active);
                const std::string outline = Outline(cells);
                if (std::find(outlines.begin(), outlines.end(), outline) == outlines.end() && outlines.size() < 6) {
                    outlines.push_back(outline);
                    seen.push_back(cells);
                    add(f, " tap ToggleRotation\n");
                } else {
                    double bestScore = -1e18;
                    for (std::size_t i = 0; i < seen.size(); ++i)
                        for (int dx = -kWidth; dx <= kWidth; ++dx)
                            if (const double score = PlacementScore(g["grid"], seen[i], dx); score > bestScore) {
                                bestScore = score;
                                wanted = outlines[i];
                                targetX = MinX(seen[i]) + dx;
                            }
                    steps = 0;
                    phase = Phase::Turn;
                }
            } else if (phase == Phase::Turn) {
                const std::vector<Cell> cells = CellsOf(active);
                if (Outline(cells) != wanted && ++steps < 8) {
                    add(f, " tap ToggleRotation\n");
                } else {
                    const int dx = targetX - MinX(cells);
                    for (int i = 0; i < std::abs(dx); ++i) add(f + 2 * i, dx < 0 ? " tap MoveLeft\n" : " tap MoveRight\n");
                    next = f + 30;
                    phase = Phase::Fall;
                }
            } else {
                // Away from a wall or a stack first, so that the way back is free.
                const std::vector<Cell> cells = CellsOf(active);
                const auto freeAt = [&](int dx) {
                    return std::all_of(cells.begin(), cells.end(), [&](const Cell& c) { return !Filled(g["grid"], c.x + dx, c.y - 1); });
                };
                if (freeAt(-1) && freeAt(0)) {
                    add(f, " tap MoveLeft\n");
                    add(f + 8, " tap MoveRight\n");
                } else if (freeAt(1) && freeAt(0)) {
                    add(f, " tap MoveRight\n");
                    add(f + 8, " tap MoveLeft\n");
                }
                next = f + 30;
            }
        }
        s.Step();
    }
    p.frames = s.world().FramesRun();
    s.world().Quit();
    s.Close();
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string assets = argc > 2 ? argv[2] : CELLFALL_BENCH_ASSETS;
    const fs::path folder = fs::temp_directory_path() / ("cellfall-resume-bench-" + std::to_string(getpid()));
    try {
        if (!(minutes > 0 && minutes <= 120)) throw std::runtime_error("MINUTES must be above 0 and at most 120");
        fs::remove_all(folder);
        // The first seed whose pieces this simple player survives for that long.
        Played p;
        for (std::uint64_t seed = 1;; ++seed) {
            try {
                fs::remove_all(folder);
                p = PlayLongGame(folder, static_cast<long>(minutes * 60 * 60), assets, seed);
                break;
            } catch (const Lost& e) {
                if (seed == kSeeds) throw std::runtime_error(std::string("no game of the first seeds lasted: ") + e.what());
            }
        }
        const fs::path record = folder / app::GameInProgress::kFileName;
        std::ifstream in(record, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        double best = 1e300;
        for (int round = 0; round < kRounds; ++round) {
            // Each round starts from the same record, as each start-up would.
            std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
            headless::Options o;
            o.headless = true;
            o.assetsDir = assets;
            o.storeDir = folder.string();
            app::HeadlessSession s(o, "");
            if (s.Dump()["scene"] != "Game" || !s.game() || s.game()->resumeSeconds() <= 0)
                throw std::runtime_error("the game did not come back (see " + record.string() + ")");
            best = std::min(best, s.game()->resumeSeconds());
        }
        std::printf("resume: %.1f min game (seed %llu, %ld frames, %ld events, %ld pieces, record %zu bytes) brought back in %.1f ms (fastest of %d)\n",
                    minutes, static_cast<unsigned long long>(p.seed), p.frames, p.events, p.landings, text.size(), best * 1000, kRounds);
        fs::remove_all(folder);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cellfall_resume_timer: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
}
