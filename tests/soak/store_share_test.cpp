// Two copies of the real program on one store folder: one sits in the menu from before the other
// scores until after it has quit, then flips a switch. Its write must not put its stale best score
// (or its stale switches) over what the other one saved.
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

TEST(StoreShare, ASecondCopyOfTheGameKeepsWhatTheFirstSaved) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("store-share-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    std::ofstream(dir / "store" / "store.txt") << eng::Store::Serialize({{"highscore", 10}});
    std::ofstream(dir / "flip.txt") << "1000 click MusicButton\n";
    const std::string store = (dir / "store").string(), err = (dir / "err.txt").string(), out = (dir / "out.txt").string();

    // The menu copy writes its state after every frame into a pipe that is not read yet: once
    // the pipe is full it waits there, long after it read the store and long before its click.
    const fs::path pipe = dir / "menu-trace";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t menu = soak::StartProcess({CELLFALL_BINARY, "--headless", "--offline", "--store", store, "--scene", "Menu",
                                           "--input", (dir / "flip.txt").string(), "--frames", "1010", "--trace", "-"},
                                          pipe.string(), (dir / "menu-err.txt").string());
    ASSERT_GT(menu, 0);
    int waiting = 0;
    for (int i = 0; i < 3000 && waiting < 60000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(::ioctl(reader, FIONREAD, &waiting), 0);
    }
    ASSERT_GE(waiting, 60000) << "the menu copy never filled its pipe";

    // The second copy scores 7000 and switches the effects on, and quits.
    const soak::ProcessResult game = soak::RunProcess({CELLFALL_BINARY, "--headless", "--offline", "--store", store, "--scene",
                                                       "Game", "--set-store", "highscore=7000", "--set-store", "kayit_fx=1",
                                                       "--frames", "3"},
                                                      30, dir.string());
    ASSERT_TRUE(game.exited && game.code == 0) << game.err;

    // Now the menu copy goes on and toggles the music.
    ASSERT_NE(::fcntl(reader, F_SETFL, 0), -1);
    char buf[65536];
    while (::read(reader, buf, sizeof buf) > 0) {
    }
    ::close(reader);
    const soak::ProcessResult r = soak::WaitProcess(menu, 60, out, err);
    ASSERT_TRUE(r.exited && r.code == 0) << soak::ReadFile((dir / "menu-err.txt").string());

    std::string error;
    const auto values = eng::Store::Parse(soak::ReadFile((dir / "store" / "store.txt").string()), &error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(*values, (eng::Store::ValueMap{{"highscore", 7000}, {"kayit_fx", 1}, {"kayit_music", 1}}));
    fs::remove_all(dir);
}

}  // namespace
