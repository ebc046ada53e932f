#include "tests/soak/StoreRounds.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/store/Store.h"
#include "tests/soak/Process.h"

namespace soak {
namespace fs = std::filesystem;

// Each round leaves columns 4 and 5 open in rows 0 and 1, just the room a 2 by 2 piece needs.
// Round 1, say, lays its cells and spawns at frame 90, holds MoveDown from 91 to 115, and so lets
// go 35 frames before round 2 begins at 150.
std::string ScoringScript(int rounds) {
    std::string s;
    for (int r = 0; r < rounds; ++r) {
        const std::string t = std::to_string(30 + 60 * r);
        for (int y = 0; y < 2; ++y)
            for (int x : {0, 1, 2, 3, 6, 7, 8, 9}) s += t + " cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
        s += t + " spawn ShapeO\n" + t + " move 0 -22\n";
        s += std::to_string(31 + 60 * r) + " press MoveDown\n" + std::to_string(55 + 60 * r) + " release MoveDown\n";
    }
    return s;
}

// Odd flips click the music button, even ones the effects button: flip 1 falls on frame 2, flip 2
// on frame 4, and 20000 flips last until frame 40000.
std::string SwitchFlippingScript(int flips) {
    std::string s;
    for (int i = 1; i <= flips; ++i) s += std::to_string(2 * i) + (i % 2 ? " click MusicButton\n" : " click FxButton\n");
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;

// The integer after `"key":` at or after `from` in a trace line; false when there is none.
bool NumberAfter(const std::string& line, const std::string& key, std::size_t from, long& out) {
    // The quotes are part of the search, so a look for "score" does not stop inside "highscore".
    const std::size_t at = line.find("\"" + key + "\":", from);
    if (at == std::string::npos) return false;
    // The 3 skips the key's two quotes and the colon. Text that is no number reads as 0 and still
    // counts as found.
    out = std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
    return true;
}

struct Trace {
    std::vector<long> bests;  // the store's best after each reported frame
    std::vector<long> scores;
    std::string failure;
};

// Only whole lines count: a copy killed mid-line never reported that frame.
Trace ReadTrace(const fs::path& file) {
    Trace t;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // getline sets eof when the last line has no newline, so a half-written line is dropped here.
    while (std::getline(in, line) && !in.eof()) {
        // The highscore must stand before the first closing brace after the store opens; one
        // further on lies outside the store and is no saved best.
        const std::size_t store = line.find("\"store\":{");
        long v = 0;
        if (store != std::string::npos && NumberAfter(line, "highscore", store, v) &&
            line.find('}', store) > line.find("\"highscore\":", store))
            t.bests.push_back(v);
        if (NumberAfter(line, "score", 0, v)) t.scores.push_back(v);
        // A frame whose write failed did not save what it shows.
        for (const char* bad : {"store: cannot write", "not writing it", "kept aside"})
            if (line.find(bad) != std::string::npos && t.failure.empty()) t.failure = "the log says: " + std::string(bad);
    }
    return t;
}

}  // namespace

StoreSeen LookAtStore(const fs::path& file) {
    StoreSeen l;
    std::error_code ec;
    const std::string pending = file.filename().string() + ".pending-";
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != pending.size() + 6 || name.compare(0, pending.size(), pending) != 0) continue;
        // Written by a rename, so whole whenever it is there.
        const auto values = eng::Store::Parse(ReadFile(it->path().string()), &l.error);
        if (!values) {
            l.error = name + ": " + l.error;
            return l;
        }
        if (values->count("highscore")) l.pendingBest = std::max(l.pendingBest, values->at("highscore"));
    }
    l.error.clear();
    l.present = fs::exists(file, ec);
    if (!l.present) return l;
    const auto values = eng::Store::Parse(ReadFile(file.string()), &l.error);
    l.readable = values.has_value();
    if (values && values->count("highscore")) l.best = values->at("highscore");
    return l;
}

StoreRoundsResult RunStoreRounds(const StoreRoundsOptions& o, std::ostream* progress) {
    StoreRoundsResult res;
    const auto started = Clock::now();
    const fs::path& dir = o.folder;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path store = dir / "store", file = store / "store.txt";
    const std::string score = (dir / "score.txt").string(), flip = (dir / "flip.txt").string();
    std::ofstream(score) << ScoringScript(400);
    std::ofstream(flip) << SwitchFlippingScript(20000);

    auto args = [&](bool scorer, long raise, const fs::path& trace, const std::string& frames) {
        std::vector<std::string> a{o.binary, "--headless", "--offline", "--seed", "1", "--store", store.string(),
                                   "--frames", frames, "--scene", scorer ? "Game" : "Menu", "--input", scorer ? score : flip,
                                   "--trace", trace.string()};
        if (raise > 0) {
            a.push_back("--set-store");
            a.push_back("highscore=" + std::to_string(raise));
        }
        return a;
    };
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();

    // How long a copy takes to start, so that the kills fall where it writes; and every score the
    // scoring copy can reach before its kill, from a run in a scratch store that lives longer.
    std::set<long> held;
    double startUp = 0;
    auto killWindow = [&] { return startUp * 1.5 + 0.3; };
    {
        auto a = args(true, 0, dir / "startup.trace", "1");
        a[6] = (dir / "reference").string();
        WaitProcess(StartProcess(a, out, err), 60, out, err);  // the first start may fill caches
        const auto t0 = Clock::now();
        const ProcessResult r = WaitProcess(StartProcess(a, out, err), 60, out, err);
        startUp = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!(r.exited && r.code == 0)) {
            res.failure = "the program does not start: " + r.err;
            return res;
        }
        // With a best it never reaches it never writes its store, so it scores at least as fast as
        // any copy of the rounds (one that starts with a raised best writes nothing either).
        a = args(true, 2000000000, dir / "reference.trace", "100000000");
        a[6] = (dir / "reference").string();
        const pid_t pid = StartProcess(a, out, err);
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * killWindow() + startUp));
        ::kill(pid, SIGKILL);
        WaitProcess(pid, 60, out, err);
        for (long s : ReadTrace(dir / "reference.trace").scores) held.insert(s);
    }

    std::mt19937_64 rng(o.seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    long best = 0, maxReported = 0;
    bool storeSeen = false;
    held.insert(0);
    for (int round = 1; round <= o.rounds; ++round) {
        auto fail = [&](const std::string& what) {
            res.failure = "round " + std::to_string(round) + ": " + what;
            return res;
        };
        // Either copy may raise the best at its start; the other one then holds a lower best.
        const long raiseScorer = rng() % 3 == 0 ? best + 1 + static_cast<long>(rng() % 500) : 0;
        const long raiseFlipper = rng() % 3 == 0 ? best + 1 + static_cast<long>(rng() % 500) : 0;
        held.insert(raiseScorer);
        held.insert(raiseFlipper);
        const fs::path traces[2] = {dir / "scorer.trace", dir / "flipper.trace"};
        const bool scorerFirst = rng() % 2 == 0;
        const double gap = uniform(0, startUp);
        const double kill[2] = {uniform(startUp * 0.5, killWindow()), uniform(startUp * 0.5, killWindow())};
        // In one round of three one copy is stopped before its kill, and in half of those
        // continued again before it (the other copy meanwhile finds the lock held, or not).
        struct Signal {
            double at;
            int who, signal;
        };
        std::vector<Signal> signals{{kill[0], 0, SIGKILL}, {kill[1], 1, SIGKILL}};
        if (rng() % 3 == 0) {
            const int who = static_cast<int>(rng() % 2);
            const double stopAt = uniform(startUp * 0.3, kill[who]);
            signals.push_back({stopAt, who, SIGSTOP});
            if (rng() % 2 == 0) signals.push_back({uniform(stopAt, kill[who]), who, SIGCONT});
            ++res.stops;
        }
        std::sort(signals.begin(), signals.end(), [](const Signal& a, const Signal& b) { return a.at < b.at; });

        const auto t0 = Clock::now();
        pid_t pids[2] = {-1, -1};
        auto start = [&](int who) {
            pids[who] = StartProcess(args(who == 0, who == 0 ? raiseScorer : raiseFlipper, traces[who], "100000000"),
                                     (dir / ("out" + std::to_string(who))).string(), (dir / ("err" + std::to_string(who))).string());
        };
        start(scorerFirst ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::duration<double>(gap));
        start(scorerFirst ? 1 : 0);
        for (const Signal& s : signals) {
            std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.at)));
            ::kill(pids[s.who], s.signal);
        }
        for (int who : {0, 1}) {
            const std::string e = (dir / ("err" + std::to_string(who))).string();
            const ProcessResult r = WaitProcess(pids[who], 60, out, e);
            res.kills += r.signaled && r.signal == SIGKILL;
            if (r.exited) return fail("a copy ended by itself with status " + std::to_string(r.code) + ": " + r.err);
        }

        const Trace seen[2] = {ReadTrace(traces[0]), ReadTrace(traces[1])};
        long roundMax = 0;
        for (int who : {0, 1}) {
            if (!seen[who].failure.empty()) return fail(traces[who].filename().string() + ": " + seen[who].failure);
            for (long v : seen[who].bests) {
                held.insert(v);
                roundMax = std::max(roundMax, v);
            }
        }
        // A copy that started with a lower best than the other one saved wrote over a higher file.
        bool stale = false;
        for (const Trace& t : seen) stale = stale || (!t.bests.empty() && t.bests.front() < roundMax);
        res.staleWriters += stale;
        maxReported = std::max(maxReported, roundMax);

        StoreSeen now = LookAtStore(file);
        if (!now.error.empty() && !now.present) return fail("a pending file does not read: " + now.error);
        // What waits beside the store is kept: the next copy to take the lock merges it.
        const int kept = std::max(now.best, now.pendingBest);
        // On a loaded machine both copies of the first rounds may be killed before either saved
        // anything: no file yet is right then, as long as none was ever written or reported.
        if (!now.present && !storeSeen && maxReported == 0) {
            ++res.rounds;
            continue;
        }
        if (!now.present && now.pendingBest == 0) return fail("the store file is gone");
        storeSeen = true;
        if (now.present && !now.readable) return fail("the store does not read: " + now.error);
        if (kept < best) return fail("the best fell from " + std::to_string(best) + " to " + std::to_string(kept));
        if (kept < maxReported)
            return fail("the best is " + std::to_string(kept) + ", below the " + std::to_string(maxReported) + " a copy reported as saved");
        if (!held.contains(kept)) return fail("the best " + std::to_string(kept) + " is no value any copy held");
        res.aheadOfReports += kept > maxReported;
        res.rises += kept > best;
        best = kept;
        ++res.rounds;
        if (progress && round % 100 == 0)
            *progress << "store rounds: " << round << " of " << o.rounds << ", best " << best << ", "
                      << std::chrono::duration<double>(Clock::now() - started).count() << " s" << std::endl;
    }
    for (const auto& entry : fs::directory_iterator(store))
        if (entry.path().filename().string().find(".damaged") != std::string::npos) {
            res.failure = "a damaged copy appeared: " + entry.path().string();
            return res;
        }
    res.best = static_cast<int>(best);
    res.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    fs::remove_all(dir, ec);
    return res;
}

}  // namespace soak
