// Two copies of the real program on one store folder: one sits in the menu from before the other
// scores until after it has quit, then flips a switch. Its write must not put its stale best score
// (or its stale switches) over what the other one saved. And a copy whose store stops being
// writable in mid-run says so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/store/Store.h"
#include "tests/soak/Process.h"

namespace {

namespace fs = std::filesystem;

// A menu copy that writes its state after every frame into a pipe that is not read yet: once the
// pipe is full it waits there, long after it read the store and long before its script's clicks
// (at frame 1000 and later). Go() lets it run to its end.
class PausedMenuCopy {
public:
    PausedMenuCopy(const fs::path& dir, const std::string& store, const std::string& script) : dir_(dir) {
        std::ofstream(dir / "menu-script.txt") << script;
        const fs::path pipe = dir / "menu-trace";
        fs::remove(pipe);
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        reader_ = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader_, 0);
        pid_ = soak::StartProcess({CELLFALL_BINARY, "--headless", "--offline", "--store", store, "--scene", "Menu", "--input",
                                   (dir / "menu-script.txt").string(), "--frames", "1020", "--trace", "-"},
                                  pipe.string(), (dir / "menu-err.txt").string());
        EXPECT_GT(pid_, 0);
        int waiting = 0;
        for (int i = 0; i < 3000 && waiting < 60000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(::ioctl(reader_, FIONREAD, &waiting), 0);
        }
        EXPECT_GE(waiting, 60000) << "the menu copy never filled its pipe";
    }
    soak::ProcessResult Go() {
        EXPECT_NE(::fcntl(reader_, F_SETFL, 0), -1);
        char buf[65536];
        while (::read(reader_, buf, sizeof buf) > 0) {
        }
        ::close(reader_);
        return soak::WaitProcess(pid_, 60, (dir_ / "menu-out.txt").string(), (dir_ / "menu-err.txt").string());
    }

private:
    fs::path dir_;
    int reader_ = -1;
    pid_t pid_ = -1;
};

fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    return dir;
}

eng::Store::ValueMap Stored(const fs::path& dir) {
    std::string error;
    const auto values = eng::Store::Parse(soak::ReadFile((dir / "store" / "store.txt").string()), &error);
    EXPECT_TRUE(values) << error;
    return values.value_or(eng::Store::ValueMap{});
}

TEST(StoreShare, ASecondCopyOfTheGameKeepsWhatTheFirstSaved) {
    const fs::path dir = Scratch("store-share");
    std::ofstream(dir / "store" / "store.txt") << eng::Store::Serialize({{"highscore", 10}});
    const std::string store = (dir / "store").string();
    PausedMenuCopy menu(dir, store, "1000 click MusicButton\n");

    // The second copy scores 7000 and switches the effects on, and quits.
    const soak::ProcessResult game = soak::RunProcess({CELLFALL_BINARY, "--headless", "--offline", "--store", store, "--scene",
                                                       "Game", "--set-store", "highscore=7000", "--set-store", "kayit_fx=1",
                                                       "--frames", "3"},
                                                      30, dir.string());
    ASSERT_TRUE(game.exited && game.code == 0) << game.err;

    // Now the menu copy goes on and toggles the music.
    const soak::ProcessResult r = menu.Go();
    ASSERT_TRUE(r.exited && r.code == 0) << r.err;
    EXPECT_EQ(Stored(dir), (eng::Store::ValueMap{{"highscore", 7000}, {"kayit_fx", 1}, {"kayit_music", 1}}));
    fs::remove_all(dir);
}

// The menu copy has read both switches off; the other copy turns the music on. The menu copy then
// flips the effects (its write merges the music in) and starts a game: that scene's start must not
// put its old music switch back.
TEST(StoreShare, AStaleCopyNeverWritesItsOldSwitchesBack) {
    const fs::path dir = Scratch("store-stale");
    std::ofstream(dir / "store" / "store.txt") << eng::Store::Serialize({{"kayit_fx", 0}, {"kayit_music", 0}});
    const std::string store = (dir / "store").string();
    PausedMenuCopy menu(dir, store, "1000 click FxButton\n1005 click PlayButton\n");

    const soak::ProcessResult other = soak::RunProcess(
        {CELLFALL_BINARY, "--headless", "--offline", "--store", store, "--scene", "Menu", "--set-store", "kayit_music=1", "--frames", "3"},
        30, dir.string());
    ASSERT_TRUE(other.exited && other.code == 0) << other.err;
    ASSERT_EQ(Stored(dir).at("kayit_music"), 1);

    const soak::ProcessResult r = menu.Go();
    ASSERT_TRUE(r.exited && r.code == 0) << r.err;
    const eng::Store::ValueMap after = Stored(dir);
    EXPECT_EQ(after.at("kayit_music"), 1) << "the stale copy wrote its old music switch back";
    EXPECT_EQ(after.at("kayit_fx"), 1);
    fs::remove_all(dir);
}

// The store file turns into a folder while the copy plays: its next write fails, and the headless
// run, whose change is then kept nowhere, ends with status 2 and one line.
TEST(StoreShare, AWriteThatFailsInMidRunEndsAHeadlessRunWithStatusTwo) {
    const fs::path dir = Scratch("store-midrun");
    std::ofstream(dir / "store" / "store.txt") << eng::Store::Serialize({{"highscore", 48210}});
    const std::string store = (dir / "store").string();
    PausedMenuCopy menu(dir, store, "1000 click MusicButton\n");
    fs::remove(dir / "store" / "store.txt");
    fs::create_directory(dir / "store" / "store.txt");

    const soak::ProcessResult r = menu.Go();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("store was not kept: cannot write"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is a folder, not a regular file"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

}  // namespace
