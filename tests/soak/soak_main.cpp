// cellfall_soak: plays many seeded random games of the real game and checks the invariants after
// every frame; a failing seed leaves its replay script in the output folder and prints it.
//
//   cellfall_soak --games N --first-seed S --max-frames F [--tail-frames T] [--jobs J]
//                 [--assets DIR] [--out DIR] [--scriptable-only] [--keep-scripts]
//
// --keep-scripts leaves every seed's script in the output folder, not only a failing one's (the
// browser build's determinism test replays them).
//
// Exit status: 0 when every game kept every invariant, 1 when one did not, 2 for a bad option or
// a bad data file.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "tests/soak/Process.h"
#include "tests/soak/SoakPlayer.h"
#include "tests/soak/SoakReport.h"

namespace {

struct Config {
    long games = 1;
    std::uint64_t firstSeed = 1;
    long maxFrames = 20000;
    long tailFrames = 150;
    long jobs = 1;
    std::string assets;  // as given; empty: where the game itself would look
    std::string out = ".";
    bool scriptableOnly = false;
    bool keepScripts = false;
};

struct Totals {
    long games = 0, frames = 0, scenes = 0, gameOvers = 0, scorings = 0;
    int bestScore = 0, bestLevel = 1;
    std::vector<std::uint64_t> failed;
    bool brokenJobs = false;  // a job stopped before its last seed (it said why)
};

const char* kUsage =
    "usage: cellfall_soak --games N --first-seed S --max-frames F [--tail-frames T] [--jobs J]\n"
    "                     [--assets DIR] [--out DIR] [--scriptable-only] [--keep-scripts]\n";

struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
T Whole(const std::string& option, const std::string& text, T lo) {
    T v{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < lo)
        throw Usage(option + ": expected a whole number from " + std::to_string(lo) + ", got '" + text + "'");
    return v;
}

Config Parse(int argc, char** argv) {
    Config c;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--games") c.games = Whole<long>(a, value(), 1);
        else if (a == "--first-seed") c.firstSeed = Whole<std::uint64_t>(a, value(), 0);
        else if (a == "--max-frames") c.maxFrames = Whole<long>(a, value(), 1);
        else if (a == "--tail-frames") c.tailFrames = Whole<long>(a, value(), 0);
        else if (a == "--jobs") c.jobs = Whole<long>(a, value(), 1);
        else if (a == "--assets") c.assets = value();
        else if (a == "--out") c.out = value();
        else if (a == "--scriptable-only") c.scriptableOnly = true;
        else if (a == "--keep-scripts") c.keepScripts = true;
        else if (a == "--help") throw Usage("");
        else throw Usage("unknown option '" + a + "'");
    }
    return c;
}

std::string ScriptFile(const Config& c, std::uint64_t seed) { return c.out + "/soak-seed-" + std::to_string(seed) + ".txt"; }
std::string ReportFile(const Config& c, std::uint64_t seed) { return c.out + "/soak-seed-" + std::to_string(seed) + ".report"; }

// Plays one seed; a failure leaves its script and its report in the output folder.
soak::SoakResult PlayOne(const Config& c, const std::string& assets, std::uint64_t seed) {
    soak::SoakOptions o;
    o.seed = seed;
    o.maxFrames = c.maxFrames;
    o.tailFrames = c.tailFrames;
    o.assetsDir = assets;
    o.scriptableOnly = c.scriptableOnly;
    soak::SoakPlayer player(o);
    soak::SoakResult r = player.Run();
    if (r.failed() || c.keepScripts) std::ofstream(ScriptFile(c, seed)) << soak::ReplayScript(r);
    if (r.failed()) {
        std::ofstream(ReportFile(c, seed)) << soak::FailureReport(r, o, ScriptFile(c, seed), c.assets);
    }
    return r;
}

// One line per seed: what the parent adds up.
std::string Record(const soak::SoakResult& r) {
    std::ostringstream s;
    s << r.seed << ' ' << r.frames << ' ' << r.games << ' ' << r.gameOvers << ' ' << r.scorings << ' ' << r.bestScore << ' '
      << r.bestLevel << ' ' << (r.failed() ? 1 : 0) << '\n';
    return s.str();
}

void Add(Totals& t, const std::string& line) {
    std::istringstream s(line);
    std::uint64_t seed = 0;
    long frames = 0, scenes = 0, overs = 0, scorings = 0;
    int best = 0, level = 0, failed = 0;
    if (!(s >> seed >> frames >> scenes >> overs >> scorings >> best >> level >> failed)) return;
    ++t.games;
    t.frames += frames;
    t.scenes += scenes;
    t.gameOvers += overs;
    t.scorings += scorings;
    t.bestScore = std::max(t.bestScore, best);
    t.bestLevel = std::max(t.bestLevel, level);
    if (failed) t.failed.push_back(seed);
}

void Progress(const Totals& t, const Config& c) {
    if (t.games % 500 == 0 && t.games < c.games)
        std::cerr << "cellfall_soak: " << t.games << " of " << c.games << " games, " << t.failed.size() << " failed\n";
}

// Each job plays every J-th seed in a process of its own and reports one line per seed through a
// pipe. Separate processes keep the worlds apart: the engine's handle table is one per process.
Totals RunJobs(const Config& c, const std::string& assets) {
    Totals t;
    std::vector<pid_t> pids;
    std::vector<int> fds;
    for (long j = 0; j < c.jobs; ++j) {
        int p[2];
        if (::pipe(p) != 0) throw std::runtime_error("cannot make a pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            int status = 0;
            try {
                for (long i = j; i < c.games; i += c.jobs) {
                    const std::string line = Record(PlayOne(c, assets, c.firstSeed + static_cast<std::uint64_t>(i)));
                    if (::write(p[1], line.data(), line.size()) < 0) break;
                }
            } catch (const std::exception& e) {
                std::cerr << "cellfall_soak: " << e.what() << '\n';
                status = 2;
            }
            ::close(p[1]);
            std::fflush(nullptr);
            ::_exit(status);
        }
        ::close(p[1]);
        pids.push_back(pid);
        fds.push_back(p[0]);
    }
    std::map<int, std::string> partial;
    std::size_t open = fds.size();
    while (open > 0) {
        std::vector<pollfd> polls;
        for (int fd : fds)
            if (fd >= 0) polls.push_back({fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), -1);
        for (const pollfd& p : polls) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(p.fd);
                std::replace(fds.begin(), fds.end(), p.fd, -1);
                --open;
                continue;
            }
            std::string& s = partial[p.fd];
            s.append(buf, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = s.find('\n')) != std::string::npos; s.erase(0, nl + 1)) {
                Add(t, s.substr(0, nl));
                Progress(t, c);
            }
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A job that met a bad data file has said so on standard error already.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        t.brokenJobs = true;
        if (WIFSIGNALED(status)) std::cerr << "cellfall_soak: a job ended by signal " << WTERMSIG(status) << '\n';
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    Config c;
    try {
        c = Parse(argc, argv);
    } catch (const Usage& e) {
        if (*e.what()) std::cerr << "cellfall_soak: " << e.what() << '\n';
        std::cerr << kUsage;
        return 2;
    }
    const std::string assets = app::FindAssets(c.assets, argv[0]).string();
    std::error_code ec;
    std::filesystem::create_directories(c.out, ec);
    if (ec) {
        std::cerr << "cellfall_soak: --out: cannot make folder '" << c.out << "': " << ec.message() << '\n';
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Totals t;
    try {
        if (c.jobs == 1) {
            for (long i = 0; i < c.games; ++i) {
                Add(t, Record(PlayOne(c, assets, c.firstSeed + static_cast<std::uint64_t>(i))));
                Progress(t, c);
            }
        } else {
            t = RunJobs(c, assets);
        }
    } catch (const std::exception& e) {
        std::cerr << "cellfall_soak: " << e.what() << '\n';
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(t.failed.begin(), t.failed.end());
    for (std::uint64_t seed : t.failed) std::cout << soak::ReadFile(ReportFile(c, seed)) << '\n';
    std::printf("cellfall_soak: %ld games from seed %llu, %ld frames, %.1f s; %ld game scenes, %ld game overs, "
                "%ld row clears, best score %d, best level %d\n",
                t.games, static_cast<unsigned long long>(c.firstSeed), t.frames, seconds, t.scenes, t.gameOvers, t.scorings,
                t.bestScore, t.bestLevel);
    std::printf("soak: %zu passed, %zu failed\n", static_cast<std::size_t>(t.games) - t.failed.size(), t.failed.size());
    if (t.brokenJobs) {
        std::fprintf(stderr, "cellfall_soak: %ld of %ld games were not played\n", c.games - t.games, c.games);
        return 2;
    }
    return t.failed.empty() ? 0 : 1;
}
