#include "engine/store/Store.h"

#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;
using eng::Store;
using namespace std::string_literals;

// Binary mode keeps every byte as it is on disk, so line ends are compared exactly. A file that
// cannot be opened reads as empty.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Sorted, as a directory is listed in no fixed order. Hidden and temporary files are included, so
// comparing the whole list catches leftovers.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

int CountContaining(const eng::Log& log, const std::string& part) {
    int n = 0;
    for (const auto& l : log.Lines())
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

class StoreFiles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X in place, hence the writable string. The
        // save folder below it is not made here, so Open has to create it.
        std::string tmpl = (fs::temp_directory_path() / "cellfall-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "save";
    }
    void TearDown() override {
        std::error_code ec;
        // A folder left without write permission would stop its own files from being removed, so
        // the owner's rights come back first. The error codes keep a missing folder from throwing,
        // as in a test that never makes one.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path File() const { return dir_ / "store.txt"; }

    fs::path root_, dir_;
    eng::Log log_;
};

TEST(StoreFormat, SerializeWritesSortedEntriesAndCount) {
    // The keys are given out of order: the text has them by byte value, so the capital Z comes
    // first.
    const Store::ValueMap values = {{"sound.music", 1}, {"best_score", -7}, {"Z-last", 2147483647}};
    EXPECT_EQ(Store::Serialize(values), "cellfall-store 1\nZ-last 2147483647\nbest_score -7\nsound.music 1\nend 3\n");
    EXPECT_EQ(Store::Serialize({}), "cellfall-store 1\nend 0\n");
}

TEST(StoreFormat, RoundTripKeepsEveryValue) {
    const Store::ValueMap values = {
        {"a", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {std::string(64, 'k'), 42}, {"x.y-z_9", -1}};
    std::string error;
    const auto parsed = Store::Parse(Store::Serialize(values), &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, values);
    // Equal only if the parse succeeded with no entries; a refusal would be an empty optional,
    // which differs from an empty map.
    EXPECT_EQ(Store::Parse(Store::Serialize({}), &error), Store::ValueMap{});
}

TEST(StoreFormat, DamagedTextIsRejectedWithItsLine) {
    struct Case { std::string text, error; };
    const std::string h = "cellfall-store 1\n";
    // Where two rules are broken, the expected message fixes which one is told: in a, c, a the
    // third key is both repeated and out of order, and counts as a duplicate. The size is judged
    // before the header, as the last case has neither right. The case with a NUL needs the s
    // suffix, since a plain literal would end there.
    const Case cases[] = {
        {"", "line 1: empty file, expected header"},
        {"cellfall-store 2\nend 0\n", "line 1: bad header"},
        {"cellfall-store 1 \nend 0\n", "line 1: bad header"},
        {h, "line 2: missing end line"},
        {h + "a 1\n", "line 3: missing end line"},
        {h + "a 1\nend 1", "line 3: line not ended by \\n"},
        {h + "a 1", "line 2: line not ended by \\n"},
        {h + "a 1\nend 2\n", "line 3: end line counts 2 entries, found 1"},
        {h + "a 1\nend x\n", "line 3: bad end line"},
        {h + "a 1\nend -1\n", "line 3: bad end line"},
        {h + "end 0\nb 1\n", "line 3: text after the end line"},
        {h + "end 0\n\n", "line 3: text after the end line"},
        {h + "\nend 0\n", "line 2: expected \"key value\""},
        {h + "a\nend 1\n", "line 2: expected \"key value\""},
        {h + "a  1\nend 1\n", "line 2: bad value"},
        {h + "a 1 \nend 1\n", "line 2: bad value"},
        {h + "a 1\r\nend 1\n", "line 2: bad value"},
        {h + "a +1\nend 1\n", "line 2: bad value"},
        {h + "a -\nend 1\n", "line 2: bad value"},
        {h + "a 1x\nend 1\n", "line 2: bad value"},
        {h + "a 2147483647\nb 2147483648\nend 2\n", "line 3: value out of range"},
        {h + "a -2147483649\nend 1\n", "line 2: value out of range"},
        {h + "a 99999999999999999999999\nend 1\n", "line 2: value out of range"},
        {h + "a/b 1\nend 1\n", "line 2: bad key"},
        {h + std::string(65, 'k') + " 1\nend 1\n", "line 2: bad key"},
        {h + "a 1\na 2\nend 2\n", "line 3: duplicate key"},
        {h + "a 1\nc 2\na 3\nend 3\n", "line 4: duplicate key"},
        {h + "b 1\na 2\nend 2\n", "line 3: key out of order"},
        {h + "a 1\nb 2\0\nend 2\n"s, "line 3: NUL byte"},
        {std::string(Store::kMaxFileBytes + 1, 'x'), "size 1048577 bytes: over the 1 MiB limit"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Store::Parse(c.text, &error)) << c.text;
        // Finding the expected text at position 0 is a prefix test, so a message may go on after
        // it, as "missing end line (file cut short?)" does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "text: " << c.text << "\ngot: " << error;
    }
    // A null error pointer is allowed.
    EXPECT_FALSE(Store::Parse("nonsense", nullptr));
}

TEST(StoreMemory, SetMarksDirtyOnlyOnChange) {
    Store s;
    s.OpenInMemory();
    EXPECT_FALSE(s.Has("best"));
    EXPECT_EQ(s.Get("best", -1), -1);
    s.Set("best", 10);
    EXPECT_TRUE(s.Dirty());
    // In memory a flush has nowhere to write: it succeeds and clears the dirty mark, but
    // WriteCount stays 0.
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(s.Dirty());
    s.Set("best", 10);
    EXPECT_FALSE(s.Dirty());
    s.Set("best", 11);
    EXPECT_TRUE(s.Dirty());
    EXPECT_EQ(s.Get("best"), 11);
    EXPECT_TRUE(s.FilePath().empty());
    EXPECT_EQ(s.WriteCount(), 0u);
}

TEST_F(StoreFiles, WritesOnlyWhenAValueChangedAndReloads) {
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));  // creates the missing folder
    EXPECT_EQ(s.FilePath(), File());
    // Nothing has been set, so no file appears: the store does not write an empty one on opening
    // or flushing.
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 0u);
    EXPECT_FALSE(fs::exists(File()));

    s.Set("best_score", 1200);
    s.Set("sound.music", 1);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    // Setting the value it already has is no change, so the count stays at 1 until sound.music
    // really changes.
    s.Set("best_score", 1200);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    s.Set("sound.music", 0);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 2u);
    EXPECT_EQ(ReadAll(File()), "cellfall-store 1\nbest_score 1200\nsound.music 0\nend 2\n");
    // The temporary file is renamed over the real one, never left beside it; the lock file stays.
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"store.txt", "store.txt.lock"}));

    Store again;
    // Opened while the first store still exists, so holding a store open must not keep another one
    // out.
    ASSERT_TRUE(again.Open(dir_, log_));
    EXPECT_EQ(again.Values(), s.Values());
    EXPECT_FALSE(again.Dirty());
    EXPECT_EQ(again.WriteCount(), 0u);
    EXPECT_TRUE(log_.Lines().empty());
}

// Two stores on one folder stand for two copies of the game: each write merges with the file, so
// neither writes its stale values over the other's.
TEST_F(StoreFiles, TwoStoresOnOneFolderLoseNoValue) {
    Store a, b;
    ASSERT_TRUE(a.Open(dir_, log_));
    a.KeepLargest("highscore");
    a.Set("highscore", 10);
    a.Set("kayit_music", 0);
    a.Set("kayit_fx", 0);
    ASSERT_TRUE(a.Flush());
    ASSERT_TRUE(b.Open(dir_, log_));
    b.KeepLargest("highscore");

    b.Set("highscore", 7000);  // the second copy scores
    b.Set("kayit_fx", 1);
    ASSERT_TRUE(b.Flush());
    a.Set("kayit_music", 1);  // the first, still holding 10, toggles the music
    ASSERT_TRUE(a.Flush());
    const Store::ValueMap both = {{"highscore", 7000}, {"kayit_fx", 1}, {"kayit_music", 1}};
    EXPECT_EQ(Store::Parse(ReadAll(File()), nullptr), both);
    EXPECT_EQ(a.Values(), both);

    // A lower best from a copy that loaded earlier never replaces the higher one.
    a.Set("highscore", 20);
    ASSERT_TRUE(a.Flush());
    b.Set("kayit_fx", 0);
    ASSERT_TRUE(b.Flush());
    EXPECT_EQ(Store::Parse(ReadAll(File()), nullptr), (Store::ValueMap{{"highscore", 7000}, {"kayit_fx", 0}, {"kayit_music", 1}}));
    EXPECT_EQ(a.Get("highscore"), 7000);
    // A lower offer for the best is no change: nothing to write, and not even a look at the file.
    const std::size_t writes = a.WriteCount(), reads = a.ReadCount();
    a.Set("highscore", 30);
    EXPECT_FALSE(a.Dirty());
    ASSERT_TRUE(a.Flush());
    EXPECT_EQ(a.WriteCount(), writes);
    EXPECT_EQ(a.ReadCount(), reads);
    EXPECT_EQ(a.Get("highscore"), 7000);
    EXPECT_TRUE(log_.Lines().empty());
}

// The browser's store is a copy of a file that other tabs share: its writes wait for the backend,
// which puts the shared file in place first; the merge then follows the rules above.
TEST_F(StoreFiles, HeldWritesWaitForTheSharedFileAndMergeWithIt) {
    Store tab;
    ASSERT_TRUE(tab.Open(dir_, log_));
    tab.KeepLargest("highscore");
    tab.HoldWrites(true);
    tab.Set("highscore", 40);
    tab.Set("kayit_fx", 1);
    EXPECT_FALSE(tab.Flush());
    EXPECT_TRUE(tab.Dirty());
    EXPECT_FALSE(fs::exists(File())) << "nothing is written while writes are held";

    // Another tab's file: a higher best and the music switched, written meanwhile.
    WriteAll(File(), Store::Serialize({{"highscore", 120}, {"kayit_fx", 0}, {"kayit_music", 0}}));
    ASSERT_TRUE(tab.SyncWithFile());
    const Store::ValueMap both = {{"highscore", 120}, {"kayit_fx", 1}, {"kayit_music", 0}};
    EXPECT_EQ(Store::Parse(ReadAll(File()), nullptr), both);
    EXPECT_EQ(tab.Values(), both);
    EXPECT_FALSE(tab.Dirty());

    // Nothing changed here: the other tab's next values are taken, and nothing is written back.
    WriteAll(File(), Store::Serialize({{"highscore", 130}, {"kayit_fx", 1}, {"kayit_music", 1}}));
    const std::size_t writes = tab.WriteCount();
    ASSERT_TRUE(tab.SyncWithFile());
    EXPECT_EQ(tab.Get("kayit_music"), 1);
    EXPECT_EQ(tab.Get("highscore"), 130);
    EXPECT_EQ(tab.WriteCount(), writes);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(StoreFiles, InvalidKeyIsIgnoredAndReportedOnce) {
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
    // "end" would read as the closing line of the file. Each key is set twice but may be logged
    // only once, which makes six lines for six keys.
    for (const std::string& key : {""s, std::string(65, 'a'), "has space"s, "sl/ash"s, "end"s, "caf\xc3\xa9"s}) {
        s.Set(key, 1);
        s.Set(key, 2);
        EXPECT_FALSE(s.Has(key));
    }
    EXPECT_FALSE(s.Dirty());
    EXPECT_EQ(CountContaining(log_, "ignoring invalid key"), 6);
    EXPECT_EQ(CountContaining(log_, "\"caf\\xc3\\xa9\""), 1);
    s.Set(std::string(64, 'a'), 1);
    EXPECT_TRUE(s.Dirty());
}

// A bad file at the store's place, or around it. Only text that fails to parse is set aside; a
// file that cannot be read, or a damaged one with nowhere to go, is left as it is and never
// written over in that run. Nothing stored may be lost either way.
struct BadFile {
    const char* what;
    std::function<void(const fs::path& dir)> plant;
    std::vector<std::string> log;  // parts of the one log line; none: no log line at all
    Store::ValueMap values;        // what the store starts with
    bool writes;                   // a later change is written
    // Runs last, after both changes have been flushed, so a written store holds new = 2.
    std::function<std::string(const fs::path& dir)> after;  // what must be on disk then; "" when it is
    bool unprivileged = false;     // needs a user whom file permissions bind (root reads everything)
};

// A whole store, one whose third line is too large for an int, and one without its end line: the
// first must load, the others must be set aside.
const std::string kGood = "cellfall-store 1\nhighscore 48210\nkayit_music 1\nend 2\n";
const std::string kOutOfRange = "cellfall-store 1\na 1\nb 99999999999\nend 2\n";
const std::string kCutShort = "cellfall-store 1\na 1\n";

// Empty when the check holds, else a line with the reason. Results are joined with +, so one run
// can tell of several failures.
std::string Expect(bool ok, const std::string& what) { return ok ? "" : what + "\n"; }

// Plants the bad file, opens a store on the folder and changes a value twice, noting everything
// that differs from the case. The steps depend on their order: the log is first checked right
// after Open, then again after both flushes to show that writing adds no further line.
std::string TryBadFileUnguarded(const BadFile& c, const fs::path& dir) {
    fs::create_directories(dir);
    c.plant(dir);
    eng::Log log;
    Store s;
    if (!s.Open(dir, log)) return "Open failed\n";
    std::string lines;
    for (const auto& l : log.Lines()) lines += "  " + l + "\n";
    std::string out = Expect(s.Values() == c.values, "starts with\n" + Store::Serialize(s.Values()));
    out += Expect(log.Lines().size() == (c.log.empty() ? 0u : 1u), "log:\n" + lines);
    for (const auto& part : c.log)
        out += Expect(!log.Lines().empty() && log.Lines()[0].find(part) != std::string::npos, "log lacks '" + part + "':\n" + lines);
    s.Set("new", 1);
    out += Expect(s.Flush() == c.writes, c.writes ? "the change was not written" : "the change was written");
    s.Set("new", 2);
    s.Flush();
    out += Expect(log.Lines().size() == (c.log.empty() ? 0u : 1u), "more log lines after writing: " + std::to_string(log.Lines().size()));
    // NotKept gives a reason exactly when the changes cannot reach the disk.
    out += Expect(s.NotKept().empty() == c.writes, "NotKept: '" + s.NotKept() + "'");
    return out + c.after(dir);
}

// An exception becomes a message, so that one bad case does not end the whole table.
std::string TryBadFile(const BadFile& c, const fs::path& dir) {
    try {
        return TryBadFileUnguarded(c, dir);
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

std::string IsFile(const fs::path& p, const std::string& text) {
    // symlink_status looks at the entry itself, so a link to a file with the right text does not
    // pass.
    return Expect(fs::is_regular_file(fs::symlink_status(p)) && ReadAll(p) == text, p.string() + " holds '" + ReadAll(p) + "'");
}

std::string IsStore(const fs::path& p, const Store::ValueMap& values) {
    // Text that does not parse gives an empty optional and never equals the values.
    return Expect(Store::Parse(ReadAll(p), nullptr) == values, p.string() + " holds '" + ReadAll(p) + "'");
}

std::string HasNames(const fs::path& dir, const std::vector<std::string>& names) {
    std::string got;
    for (const auto& n : Names(dir)) got += n + " ";
    return Expect(Names(dir) == names, dir.string() + " holds " + got);
}

TEST_F(StoreFiles, BadFilesAreSetAsideOrLeftAloneButNeverLost) {
    const std::string damaged1000 = "cellfall-store 1\nhighscore 48210\n";
    const BadFile cases[] = {
        {"a value out of range", [&](const fs::path& d) { WriteAll(d / "store.txt", kOutOfRange); },
         {"store.txt line 3: value out of range; kept aside as ", "store.txt.damaged; keeping the 1 readable entry"}, {{"a", 1}}, true,
         [&](const fs::path& d) {
             return IsFile(d / "store.txt.damaged", kOutOfRange) + IsStore(d / "store.txt", {{"a", 1}, {"new", 2}});
         }},
        {"one bad line beside the best",
         [&](const fs::path& d) { WriteAll(d / "store.txt", "cellfall-store 1\nhighscore 48210\nset_repeat_delay_ms abc\nend 2\n"); },
         {"store.txt line 3: bad value; kept aside as ", "store.txt.damaged; keeping the 1 readable entry"}, {{"highscore", 48210}},
         true,
         [&](const fs::path& d) { return IsStore(d / "store.txt", {{"highscore", 48210}, {"new", 2}}); }},
        {"a file cut short, with an earlier damaged copy",
         [&](const fs::path& d) {
             WriteAll(d / "store.txt.damaged", kOutOfRange);
             WriteAll(d / "store.txt", kCutShort);
         },
         {"line 3: missing end line (file cut short?); kept aside as ", "store.txt.damaged.1; keeping the 1 readable entry"},
         {{"a", 1}}, true,
         [&](const fs::path& d) { return IsFile(d / "store.txt.damaged", kOutOfRange) + IsFile(d / "store.txt.damaged.1", kCutShort); }},
        {"a file over 1 MiB",
         [&](const fs::path& d) { WriteAll(d / "store.txt", "cellfall-store 1\n" + std::string(2 * Store::kMaxFileBytes, 'x')); },
         {"over the 1 MiB limit; kept aside as "}, {}, true,
         [&](const fs::path& d) { return Expect(fs::file_size(d / "store.txt.damaged") > Store::kMaxFileBytes, "no damaged copy"); }},
        {"a damaged file with all 1000 damaged names taken",
         [&](const fs::path& d) {
             WriteAll(d / "store.txt", damaged1000);
             WriteAll(d / "store.txt.damaged", "old");
             for (int n = 1; n < Store::kMaxDamagedCopies; ++n) WriteAll(d / ("store.txt.damaged." + std::to_string(n)), "old");
         },
         {"missing end line", "could not keep it aside (1000 damaged copies already); keeping it untouched"},
         {{"highscore", 48210}}, false,
         [&](const fs::path& d) {
             return IsFile(d / "store.txt", damaged1000) + Expect(!fs::exists(d / "store.txt.damaged.1000"), "a 1001st copy");
         }},
        {"a file that gives an input/output error",
         [](const fs::path& d) { fs::create_symlink("/proc/self/mem", d / "store.txt"); },
         // (The C library's words for EIO: glibc's and the browser build's differ.)
         {"cannot be read: " + std::generic_category().message(EIO) +
          "; keeping it untouched and the values in memory, not writing it in this run"}, {},
         false,
         [](const fs::path& d) {
             return Expect(fs::read_symlink(d / "store.txt") == "/proc/self/mem", "the link was replaced") +
                    HasNames(d, {"store.txt"});
         }},
        {"a file the player may not read",
         [&](const fs::path& d) {
             WriteAll(d / "store.txt", kGood);
             fs::permissions(d / "store.txt", fs::perms::none);
         },
         {"store.txt cannot be read: Permission denied; keeping it untouched"}, {}, false,
         [&](const fs::path& d) {
             const bool locked = (fs::status(d / "store.txt").permissions() & fs::perms::all) == fs::perms::none;
             fs::permissions(d / "store.txt", fs::perms::owner_read);
             return Expect(locked, "permissions changed") + IsFile(d / "store.txt", kGood);
         },
         true},
        {"a link planted at the old temporary name, and a temporary file left by a crash",
         [&](const fs::path& d) {
             WriteAll(d / "store.txt", kGood);
             WriteAll(d.parent_path() / "victim", "precious");
             fs::create_symlink(d.parent_path() / "victim", d / "store.txt.tmp");
             WriteAll(d / "store.txt.tmp-Ab12Cd", "cellfall-store 1\n");
         },
         {}, {{"highscore", 48210}, {"kayit_music", 1}}, true,
         [&](const fs::path& d) {
             return IsFile(d.parent_path() / "victim", "precious") + HasNames(d, {"store.txt", "store.txt.lock"}) +
                    IsStore(d / "store.txt", {{"highscore", 48210}, {"kayit_music", 1}, {"new", 2}});
         }},
        {"a link to a store in another folder",
         [&](const fs::path& d) {
             fs::create_directories(d.parent_path() / "elsewhere");
             WriteAll(d.parent_path() / "elsewhere" / "real.txt", kGood);
             fs::create_symlink("../elsewhere/real.txt", d / "store.txt");
         },
         {}, {{"highscore", 48210}, {"kayit_music", 1}}, true,
         [&](const fs::path& d) {
             const fs::path real = d.parent_path() / "elsewhere" / "real.txt";
             return Expect(fs::read_symlink(d / "store.txt") == "../elsewhere/real.txt", "the link was replaced") +
                    IsStore(real, {{"highscore", 48210}, {"kayit_music", 1}, {"new", 2}}) + HasNames(d, {"store.txt"}) +
                    HasNames(real.parent_path(), {"real.txt", "real.txt.lock"});
         }},
        {"a link to a file not made yet",
         [&](const fs::path& d) { fs::create_symlink(d.parent_path() / "later.txt", d / "store.txt"); }, {}, {}, true,
         [&](const fs::path& d) {
             return Expect(fs::is_symlink(d / "store.txt"), "the link was replaced") + IsStore(d.parent_path() / "later.txt", {{"new", 2}});
         }},
        {"a link to itself", [](const fs::path& d) { fs::create_symlink("store.txt", d / "store.txt"); },
         {"store.txt links to itself (more than 40 links deep); keeping it untouched"}, {}, false,
         [](const fs::path& d) { return Expect(fs::read_symlink(d / "store.txt") == "store.txt", "the link was replaced"); }},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unprivileged) {
            EXPECT_EQ(testsupport::AsOrdinaryUser([&](const fs::path& dir) { return TryBadFile(c, dir); }), "");
            continue;
        }
        TearDown();
        SetUp();
        EXPECT_EQ(TryBadFile(c, dir_), "");
    }
}

TEST_F(StoreFiles, UnwritableTargetIsReportedOnceAndValuesStayInMemory) {
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
    // A folder where the file should go makes the final rename fail, even for root.
    fs::create_directories(File());
    s.Set("best_score", 10);
    EXPECT_FALSE(s.Flush());
    s.Set("best_score", 20);
    EXPECT_FALSE(s.Flush());
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(CountContaining(log_, "store: cannot write " + File().string()), 1);
    EXPECT_EQ(log_.Lines().size(), 1u);
    // The store stays dirty after a failure, which is what lets the flush further down write 20
    // without another Set.
    EXPECT_TRUE(s.Dirty());
    EXPECT_EQ(s.Get("best_score"), 20);
    EXPECT_EQ(s.WriteCount(), 0u);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"store.txt", "store.txt.lock"})) << "temporary file left behind";

    // Once writing works again the state clears, and a new failure is reported anew.
    fs::remove(File());
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    EXPECT_EQ(ReadAll(File()), "cellfall-store 1\nbest_score 20\nend 1\n");
    fs::remove(File());
    fs::create_directories(File());
    s.Set("best_score", 30);
    EXPECT_FALSE(s.Flush());
    // Two in all: the success in between ended the first run of failures, so this one is told
    // again.
    EXPECT_EQ(CountContaining(log_, "store: cannot write " + File().string()), 2);
}

TEST(StoreUser, ReadOnlyFolderIsReportedOnce) {
    // chmod 0555 binds only an ordinary user: root writes through it.
    EXPECT_EQ(testsupport::AsOrdinaryUser([](const fs::path& dir) {
                  eng::Log log;
                  Store s;
                  if (!s.Open(dir, log)) return std::string("Open failed");
                  // Done after Open, which has to use the folder first. The execute bits stay, so
                  // that exists can still look for the file inside.
                  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
                  s.Set("a", 1);
                  std::string out = Expect(!s.Flush(), "first write went through") + Expect(!s.Flush(), "second write went through");
                  out += Expect(CountContaining(log, "store: cannot write") == 1, "not reported exactly once");
                  return out + Expect(s.Get("a") == 1, "value lost") + Expect(!fs::exists(dir / "store.txt"), "file written");
              }),
              "");
}

TEST_F(StoreFiles, FolderThatCannotBeCreatedFailsOpen) {
    fs::create_directories(root_);
    // A plain file as the parent makes creating the folder fail even for root, whom permissions
    // would not stop.
    WriteAll(root_ / "plain-file", "x");
    Store s;
    EXPECT_FALSE(s.Open(root_ / "plain-file" / "save", log_));
    EXPECT_EQ(CountContaining(log_, "store: cannot create folder"), 1);
    // The game goes on with values in memory.
    s.Set("a", 3);
    EXPECT_EQ(s.Get("a"), 3);
    // After the failed Open there is no file to write, so Flush reports success and makes nothing.
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(root_ / "plain-file" / "save"));
    // The host falls back to memory; the reason stays for the player to see.
    s.OpenInMemory();
    EXPECT_NE(s.NotKept().find("cannot create folder " + (root_ / "plain-file" / "save").string()), std::string::npos) << s.NotKept();
    Store fresh;
    fresh.OpenInMemory();
    EXPECT_EQ(fresh.NotKept(), "");
}

}  // namespace
