// The files we keep, against what a hostile or careless user may put at their names: FIFOs,
// sockets, device nodes and links to them (all made in the test's own folder), a lock held by
// another process, damaged pending files. Nothing may hang, nothing that is not a regular file of
// ours may be replaced, and nothing a copy saved may be lost.
// Native only: the browser build has no processes to fork, no device nodes and no sockets.
#if !defined(__EMSCRIPTEN__)
#include "engine/store/KeptFile.h"
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/SkipOrFailInCi.h"

namespace {
namespace fs = std::filesystem;
using eng::Store;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

enum class Kind { Fifo, Socket, Device };

struct Special {
    const char* what;
    Kind kind;
};

constexpr Special kSpecials[] = {{"a FIFO", Kind::Fifo}, {"a socket", Kind::Socket}, {"a device node", Kind::Device}};

// Makes the node at `path`; false when this user may not (a device node needs root).
bool Make(Kind kind, const fs::path& path) {
    switch (kind) {
        case Kind::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
        case Kind::Device: return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // as /dev/null is
        case Kind::Socket: {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            if (s < 0 || path.string().size() >= sizeof addr.sun_path) return false;
            std::strcpy(addr.sun_path, path.c_str());
            const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(s);  // the name stays
            return bound;
        }
    }
    return false;
}

// The node is still there, of its kind, with nothing written into it.
bool Intact(Kind kind, const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    switch (kind) {
        case Kind::Fifo: return S_ISFIFO(st.st_mode);
        case Kind::Socket: return S_ISSOCK(st.st_mode);
        case Kind::Device: return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
    }
    return false;
}

class KeptFiles : public testing::Test {
protected:
    void SetUp() override {
        // Short: a socket's name must fit in 108 bytes.
        std::string tmpl = "/tmp/cf-kept-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A fresh folder for one case, with the node made at `name` itself or, `linked`, beside it
    // as `node` with `name` a link to it. Empty when this user cannot make the node.
    fs::path Plant(const Special& s, const std::string& name, bool linked) {
        const fs::path dir = root_ / std::to_string(++cases_);
        fs::create_directories(dir);
        const fs::path node = dir / (linked ? "node" : name);
        if (!Make(s.kind, node)) return {};
        if (linked) fs::create_symlink("node", dir / name);
        return dir;
    }

    fs::path root_;
    int cases_ = 0;
};

TEST_F(KeptFiles, SpecialFilesAtOurNamesAreNeverReplacedAndNothingHangs) {
    if (::geteuid() != 0) SKIP_OR_FAIL_IN_CI("device nodes need root to be made");
    for (const Special& s : kSpecials) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (linked ? ", linked" : ""));
            const auto start = std::chrono::steady_clock::now();

            // store.txt: refused at the open with one line, never written, the run goes on in memory.
            {
                const fs::path d = Plant(s, "store.txt", linked);
                ASSERT_FALSE(d.empty());
                eng::Log log;
                Store store;
                ASSERT_TRUE(store.Open(d, log));
                store.Set("highscore", 48210);
                EXPECT_FALSE(store.Flush());
                EXPECT_EQ(store.Get("highscore"), 48210);
                EXPECT_NE(store.NotKept().find("not a regular file"), std::string::npos) << store.NotKept();
                EXPECT_EQ(log.Lines().size(), 1u);
                EXPECT_TRUE(Intact(s.kind, d / (linked ? "node" : "store.txt")));
                EXPECT_TRUE(!linked || fs::is_symlink(d / "store.txt"));
            }

            // store.txt.lock: ours, so it is replaced by a usable lock file and the store is written.
            // Through a link only the link goes: what it points to stays.
            {
                const fs::path d = Plant(s, "store.txt.lock", linked);
                ASSERT_FALSE(d.empty());
                eng::Log log;
                Store store;
                ASSERT_TRUE(store.Open(d, log));
                store.Set("highscore", 48210);
                EXPECT_TRUE(store.Flush());
                EXPECT_EQ(Store::Parse(ReadAll(d / "store.txt"), nullptr), (Store::ValueMap{{"highscore", 48210}}));
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "store.txt.lock")));
                EXPECT_TRUE(!linked || Intact(s.kind, d / "node"));
            }

            // analytics.jsonl, input.json: appends and saves are refused with the reason.
            for (const char* name : {"analytics.jsonl", "input.json"}) {
                const fs::path d = Plant(s, name, linked);
                ASSERT_FALSE(d.empty());
                eng::KeptFile file(d / name);
                std::string failure;
                EXPECT_FALSE(file.Append("{\"name\":\"x\"}\n", failure));
                EXPECT_NE(failure.find("not a regular file"), std::string::npos) << failure;
                failure.clear();
                EXPECT_EQ(file.Save(std::string("{}"), 0.0, failure), eng::KeptFile::Saved::Failed);
                EXPECT_NE(failure.find("not a regular file"), std::string::npos) << failure;
                EXPECT_TRUE(Intact(s.kind, d / (linked ? "node" : name)));
            }
            EXPECT_LT(SecondsSince(start), 5.0) << "something waited";
        }
    }
}

TEST_F(KeptFiles, ALockNameThatIsALinkOrAFolderIsReplaced) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"a dangling link", [](const fs::path& d) { fs::create_symlink("nowhere", d / "store.txt.lock"); }},
        {"a link to a file of the player's",
         [](const fs::path& d) {
             std::ofstream(d / "precious") << "precious";
             fs::create_symlink("precious", d / "store.txt.lock");
         }},
        {"a folder with something in it",
         [](const fs::path& d) {
             fs::create_directories(d / "store.txt.lock");
             std::ofstream(d / "store.txt.lock" / "kept") << "kept";
         }},
    };
    for (const auto& [what, plant] : cases) {
        SCOPED_TRACE(what);
        const fs::path d = root_ / std::to_string(++cases_);
        fs::create_directories(d);
        plant(d);
        for (int copy = 0; copy < 2; ++copy) {  // the second one finds the lock already mended
            eng::Log log;
            Store store;
            ASSERT_TRUE(store.Open(d, log));
            store.Set("highscore", 100 + copy);
            EXPECT_TRUE(store.Flush());
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        }
        EXPECT_EQ(Store::Parse(ReadAll(d / "store.txt"), nullptr), (Store::ValueMap{{"highscore", 101}}));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "store.txt.lock")));
        EXPECT_TRUE(!fs::exists(d / "precious") || ReadAll(d / "precious") == "precious");
        bool folderKept = !std::string(what).starts_with("a folder");
        for (const auto& e : fs::directory_iterator(d))
            if (e.path().filename().string().starts_with("store.txt.lock.aside-")) folderKept = ReadAll(e.path() / "kept") == "kept";
        EXPECT_TRUE(folderKept) << "the folder's contents are gone";
    }
}

// Another process holds the lock (a copy stopped with Ctrl+Z mid-write): this copy neither
// freezes at its open nor at its write, and its new best waits beside the store until a copy that
// can take the lock merges it.
TEST_F(KeptFiles, ABestSavedWhileAnotherProcessHoldsTheLockIsMergedLater) {
    const fs::path d = root_ / "store";
    fs::create_directories(d);
    std::ofstream(d / "store.txt") << Store::Serialize({{"highscore", 10}, {"kayit_music", 1}});
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(release[1]);
        ::close(ready[0]);
        const int fd = ::open((d / "store.txt.lock").c_str(), O_RDWR | O_CREAT, 0644);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        char c = held ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);  // until the test lets go
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    const auto start = std::chrono::steady_clock::now();
    eng::Log log;
    {
        Store copy;
        ASSERT_TRUE(copy.Open(d, log));
        EXPECT_EQ(copy.Get("highscore"), 10);  // read without the lock: the file is always whole
        copy.Set("highscore", 48210);
        EXPECT_TRUE(copy.Flush());
        EXPECT_TRUE(copy.ChangesPending());
        EXPECT_TRUE(copy.NotKept().empty()) << copy.NotKept();
    }  // and it quits
    EXPECT_LT(SecondsSince(start), 0.5) << "the copy froze for the lock";
    EXPECT_EQ(Store::Parse(ReadAll(d / "store.txt"), nullptr), (Store::ValueMap{{"highscore", 10}, {"kayit_music", 1}}));

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);

    Store next;
    ASSERT_TRUE(next.Open(d, log));
    EXPECT_EQ(next.Get("highscore"), 48210);
    EXPECT_FALSE(next.Dirty());
    EXPECT_EQ(Store::Parse(ReadAll(d / "store.txt"), nullptr), (Store::ValueMap{{"highscore", 48210}, {"kayit_music", 1}}));
    for (const auto& e : fs::directory_iterator(d))
        EXPECT_EQ(e.path().filename().string().find(".pending"), std::string::npos) << e.path() << " left behind";
}

TEST_F(KeptFiles, SaveMergesWhatIsThereUnderTheLockAndTidiesKilledWrites) {
    const fs::path file = root_ / "table.json";
    std::ofstream(root_ / "table.json.tmp-Ab12Cd") << "half";
    std::ofstream(file) << "a";
    eng::KeptFile kept(file);
    std::string failure;
    std::optional<std::string> seen;
    EXPECT_EQ(kept.Save([&](const std::optional<std::string>& now) { return seen = now, std::optional<std::string>(*now + "b"); }, 0.1,
                        failure),
              eng::KeptFile::Saved::Written)
        << failure;
    EXPECT_EQ(seen, "a");
    EXPECT_EQ(ReadAll(file), "ab");
    EXPECT_FALSE(fs::exists(root_ / "table.json.tmp-Ab12Cd"));
    EXPECT_EQ(kept.Save([](const std::optional<std::string>&) { return std::optional<std::string>(); }, 0.1, failure),
              eng::KeptFile::Saved::Unchanged);

    // Through a link the target is written and the link stays.
    fs::create_symlink("table.json", root_ / "link.json");
    EXPECT_EQ(eng::KeptFile(root_ / "link.json").Save(std::string("c"), 0.1, failure), eng::KeptFile::Saved::Written);
    EXPECT_TRUE(fs::is_symlink(root_ / "link.json"));
    EXPECT_EQ(ReadAll(file), "c");
    EXPECT_TRUE(eng::KeptFile(root_ / "link.json").Append("d\n", failure));
    EXPECT_EQ(ReadAll(file), "cd\n");

    fs::create_symlink("loop.json", root_ / "loop.json");
    EXPECT_EQ(eng::KeptFile(root_ / "loop.json").Save(std::string("e"), 0.1, failure), eng::KeptFile::Saved::Failed);
    EXPECT_NE(failure.find("links to itself"), std::string::npos) << failure;
}

}  // namespace

#endif  // !__EMSCRIPTEN__
