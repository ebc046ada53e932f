// A headless run without --store keeps its store in a temporary folder of its own. Ended by
// SIGTERM, SIGINT or SIGHUP it removes that folder; killed outright it cannot, and the next run
// removes what it left, but nothing else that lies in the temporary folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/soak/Process.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> StoreFolders(const fs::path& tmp) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().string().rfind("cellfall-store-", 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class TempStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("temp-store-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        // The runs below take their temporary folder from here.
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    fs::path Tmp() const { return dir_ / "tmp"; }

    // Starts an endless menu and waits until its folder and marker are there.
    pid_t StartEndless() {
        const pid_t pid = soak::StartProcess({CELLFALL_BINARY, "--headless", "--offline", "--frames", "100000000"},
                                             (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
        for (int i = 0; i < 2000; ++i) {
            for (const auto& name : StoreFolders(Tmp()))
                if (fs::exists(Tmp() / name / ".cellfall-temporary-store") && fs::exists(Tmp() / name / "store.txt")) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the run made no store folder";
        return pid;
    }
    soak::ProcessResult Wait(pid_t pid) { return soak::WaitProcess(pid, 60, (dir_ / "out.txt").string(), (dir_ / "err.txt").string()); }

    fs::path dir_;
};

TEST_F(TempStore, ATerminatingSignalRemovesTheRunsFolder) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t pid = StartEndless();
        const std::size_t folders = StoreFolders(Tmp()).size();
        ::kill(pid, sig);
        const soak::ProcessResult r = Wait(pid);
        ASSERT_EQ(folders, 1u);
        EXPECT_TRUE(r.signaled && r.signal == sig) << "exited " << r.exited << " code " << r.code << ": " << r.err;
        EXPECT_EQ(StoreFolders(Tmp()), std::vector<std::string>{});
    }
}

TEST_F(TempStore, TheNextRunRemovesWhatAKilledOneLeftAndNothingElse) {
    const pid_t killed = StartEndless();
    ::kill(killed, SIGKILL);
    Wait(killed);
    const std::vector<std::string> left = StoreFolders(Tmp());
    ASSERT_EQ(left.size(), 1u);

    // Someone else's folder of the same name, a plain file, and the folder of a run that is alive
    // (its marker is locked, here by the test).
    fs::create_directories(Tmp() / "cellfall-store-mine");
    std::ofstream(Tmp() / "cellfall-store-mine" / "store.txt") << "keep";
    std::ofstream(Tmp() / "cellfall-store-file") << "keep";
    fs::create_directories(Tmp() / "cellfall-store-alive");
    std::ofstream(Tmp() / "cellfall-store-alive" / ".cellfall-temporary-store") << "alive";
    const int held = ::open((Tmp() / "cellfall-store-alive" / ".cellfall-temporary-store").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A link to a folder that looks stale is not followed.
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside" / ".cellfall-temporary-store") << "stale";
    fs::create_directory_symlink(dir_ / "outside", Tmp() / "cellfall-store-link");

    const soak::ProcessResult r = soak::RunProcess({CELLFALL_BINARY, "--headless", "--offline", "--frames", "2"}, 60, dir_.string());
    ASSERT_TRUE(r.exited && r.code == 0) << r.err;
    ::close(held);
    EXPECT_EQ(StoreFolders(Tmp()),
              (std::vector<std::string>{"cellfall-store-alive", "cellfall-store-file", "cellfall-store-link", "cellfall-store-mine"}));
    EXPECT_TRUE(fs::exists(dir_ / "outside" / ".cellfall-temporary-store"));
    EXPECT_TRUE(fs::exists(Tmp() / "cellfall-store-mine" / "store.txt"));
}

}  // namespace
