#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using eng::Store;
using namespace std::string_literals;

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
        std::string tmpl = (fs::temp_directory_path() / "cellfall-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "save";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path File() const { return dir_ / "store.txt"; }

    fs::path root_, dir_;
    eng::Log log_;
};

TEST(StoreFormat, SerializeWritesSortedEntriesAndCount) {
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
    EXPECT_EQ(Store::Parse(Store::Serialize({}), &error), Store::ValueMap{});
}

TEST(StoreFormat, DamagedTextIsRejectedWithItsLine) {
    struct Case { std::string text, error; };
    const std::string h = "cellfall-store 1\n";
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
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 0u);
    EXPECT_FALSE(fs::exists(File()));

    s.Set("best_score", 1200);
    s.Set("sound.music", 1);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    s.Set("best_score", 1200);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    s.Set("sound.music", 0);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 2u);
    EXPECT_EQ(ReadAll(File()), "cellfall-store 1\nbest_score 1200\nsound.music 0\nend 2\n");
    // The temporary file is renamed over the real one, never left beside it.
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"store.txt"});

    Store again;
    ASSERT_TRUE(again.Open(dir_, log_));
    EXPECT_EQ(again.Values(), s.Values());
    EXPECT_FALSE(again.Dirty());
    EXPECT_EQ(again.WriteCount(), 0u);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(StoreFiles, InvalidKeyIsIgnoredAndReportedOnce) {
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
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

TEST_F(StoreFiles, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    fs::create_directories(dir_);
    const std::string first = "cellfall-store 1\na 1\nb 99999999999\nend 2\n";
    WriteAll(File(), first);
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
    EXPECT_TRUE(s.Values().empty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0], "store: " + File().string() + " line 3: value out of range; kept aside as " +
                                   File().string() + ".damaged, starting empty");
    EXPECT_EQ(ReadAll(File().string() + ".damaged"), first);
    EXPECT_FALSE(fs::exists(File()));

    // A second damaged file must not overwrite the first copy.
    const std::string second = "cellfall-store 1\na 1\n";
    WriteAll(File(), second);
    Store t;
    ASSERT_TRUE(t.Open(dir_, log_));
    EXPECT_TRUE(t.Values().empty());
    EXPECT_EQ(ReadAll(File().string() + ".damaged"), first);
    EXPECT_EQ(ReadAll(File().string() + ".damaged.1"), second);
    EXPECT_EQ(CountContaining(log_, "line 3: missing end line (file cut short?); kept aside as " + File().string() +
                                        ".damaged.1"),
              1);

    // The store works normally afterwards.
    t.Set("a", 5);
    EXPECT_TRUE(t.Flush());
    EXPECT_EQ(ReadAll(File()), "cellfall-store 1\na 5\nend 1\n");
}

TEST_F(StoreFiles, OversizedFileIsDamaged) {
    fs::create_directories(dir_);
    WriteAll(File(), "cellfall-store 1\n" + std::string(2 * Store::kMaxFileBytes, 'x'));
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
    EXPECT_TRUE(s.Values().empty());
    EXPECT_EQ(CountContaining(log_, "over the 1 MiB limit; kept aside as"), 1);
    EXPECT_TRUE(fs::exists(File().string() + ".damaged"));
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
    EXPECT_TRUE(s.Dirty());
    EXPECT_EQ(s.Get("best_score"), 20);
    EXPECT_EQ(s.WriteCount(), 0u);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"store.txt"}) << "temporary file left behind";

    // Once writing works again the state clears, and a new failure is reported anew.
    fs::remove(File());
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.WriteCount(), 1u);
    EXPECT_EQ(ReadAll(File()), "cellfall-store 1\nbest_score 20\nend 1\n");
    fs::remove(File());
    fs::create_directories(File());
    s.Set("best_score", 30);
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(CountContaining(log_, "store: cannot write " + File().string()), 2);
}

TEST_F(StoreFiles, ReadOnlyFolderIsReportedOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through chmod 0555";
    Store s;
    ASSERT_TRUE(s.Open(dir_, log_));
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    s.Set("a", 1);
    EXPECT_FALSE(s.Flush());
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(CountContaining(log_, "store: cannot write"), 1);
    EXPECT_EQ(s.Get("a"), 1);
}

TEST_F(StoreFiles, FolderThatCannotBeCreatedFailsOpen) {
    fs::create_directories(root_);
    WriteAll(root_ / "plain-file", "x");
    Store s;
    EXPECT_FALSE(s.Open(root_ / "plain-file" / "save", log_));
    EXPECT_EQ(CountContaining(log_, "store: cannot create folder"), 1);
    // The game goes on with values in memory.
    s.Set("a", 3);
    EXPECT_EQ(s.Get("a"), 3);
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(root_ / "plain-file" / "save"));
}

}  // namespace
