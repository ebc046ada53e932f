// The store under SIGKILL: the real program, with its store in a folder of ours, is killed at
// random moments, again and again, while it writes that store as often as it can: a game that
// scores all the time, or a menu whose sound switches are flipped every other frame. After every
// kill the file must still read as a whole store, and the best score in it must never have gone
// down.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/store/Store.h"
#include "tests/soak/Process.h"
#include "tests/soak/StoreRounds.h"

namespace {

namespace fs = std::filesystem;

TEST(StoreKill, AKilledGameNeverLeavesABrokenStoreOrALowerBest) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("store-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path storeDir = dir / "store", storeFile = storeDir / "store.txt";
    const std::string game = (dir / "score.txt").string(), menu = (dir / "flip.txt").string();
    std::ofstream(game) << soak::ScoringScript(400);
    std::ofstream(menu) << soak::SwitchFlippingScript(5000);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();

    // Odd runs score; even runs raise the best score at their first frame, then flip switches.
    auto args = [&](int run, int best, const std::string& frames = "100000000") {
        const bool inMenu = run % 2 == 0;
        std::vector<std::string> a{CELLFALL_BINARY, "--headless", "--offline", "--seed", std::to_string(run + 1),
                                   "--store", storeDir.string(), "--frames", frames,
                                   "--scene", inMenu ? "Menu" : "Game", "--input", inMenu ? menu : game};
        if (inMenu) {
            a.push_back("--set-store");
            a.push_back("highscore=" + std::to_string(best + 1));
        }
        return a;
    };
    auto run = [&](std::vector<std::string> a, double killAfter) {
        const pid_t pid = soak::StartProcess(a, out, err);
        if (killAfter > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(killAfter));
            ::kill(pid, SIGKILL);
        }
        return soak::WaitProcess(pid, 60, out, err);
    };

    // How long the program takes to start on this machine and build: the kills fall between half
    // of that and a little after, where it writes.
    double startUp = 0;
    {
        const soak::ProcessResult r = run(args(1, 0, "1200"), 0);
        ASSERT_TRUE(r.exited && r.code == 0) << r.err;
        const auto t0 = std::chrono::steady_clock::now();
        run(args(1, 0, "1"), 0);
        startUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const soak::StoreSeen first = soak::LookAtStore(storeFile);
    ASSERT_TRUE(first.readable) << first.error;
    ASSERT_GT(first.best, 0);

    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> delay(startUp / 2, startUp * 1.5 + 0.06);
    int best = first.best, killed = 0, rises = 0, changed = 0;
    std::string before = soak::ReadFile(storeFile.string());
    // At least kKills runs; on a loaded machine, whose start-up varies from run to run, more (up
    // to three times as many, each checked the same way) until the kills have found the program
    // writing often enough.
    constexpr int kKills = 50;
    int runs = 0;
    for (int i = 1; i <= 3 * kKills && (i <= kKills || rises < 5 || changed < kKills / 4); ++i) {
        ++runs;
        const soak::ProcessResult r = run(args(i, best), delay(rng));
        killed += r.signaled && r.signal == SIGKILL;
        EXPECT_FALSE(r.exited) << "run " << i << " ended by itself with status " << r.code << ": " << r.err;

        const soak::StoreSeen now = soak::LookAtStore(storeFile);
        ASSERT_TRUE(now.present) << "run " << i << ": the store file is gone";
        ASSERT_TRUE(now.readable) << "run " << i << ": " << now.error << "\n" << soak::ReadFile(storeFile.string());
        ASSERT_GE(now.best, best) << "run " << i;
        rises += now.best > best;
        best = now.best;
        const std::string text = soak::ReadFile(storeFile.string());
        changed += text != before;
        before = text;
    }
    EXPECT_EQ(killed, runs);
    // The kills must have found the program past its start, writing: otherwise they only ever hit
    // the start-up and this proves little.
    EXPECT_GE(rises, 5);
    EXPECT_GE(changed, kKills / 4);
    for (const auto& entry : fs::directory_iterator(storeDir))
        EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

}  // namespace
