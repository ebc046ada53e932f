// Where the window keeps its store, and how it tells the player when it cannot keep it: on
// standard error, in the log, and on the menu's notice line.
#include "app/UserStoreFolder.h"
#include "support/CapturedStderr.h"
#include "support/UniqueSuffix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/HeadlessRun.h"
#include "engine/ui/Ui.h"
#include "tests/support/OrdinaryUser.h"

namespace {

namespace fs = std::filesystem;

// One row of the table. Paths are relative because the folder they belong to is made only when the
// row is run.
struct FolderCase {
    const char* what;
    const char* xdg;   // relative to the case's folder, or null for unset
    const char* home;  // likewise
    const char* folder;   // expected, relative; "" for none
    const char* problem;  // a part of the expected problem; "" for none
    // Set for rows that rest on permission bits, which do not hold root back. These are run as an
    // ordinary user.
    bool unprivileged = false;
};

// Returns the differences as text, empty when all is as expected, so that the same function can be
// called directly or through AsOrdinaryUser.
std::string TryFolder(const FolderCase& c, const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "a-file") << "x";
    fs::create_directories(dir / "locked");
    // Readable and enterable but not writable, so no folder can be made inside it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Here the data folder is already there, so making it cannot fail and only the check for
    // writing can.
    fs::create_directories(dir / "ro" / "cellfall" / "cellfall");
    fs::permissions(dir / "ro" / "cellfall" / "cellfall", fs::perms::owner_read | fs::perms::owner_exec);
    // "=" marks a value given as it stands; others are made absolute in the case's folder.
    auto at = [&](const char* p) {
        return !p ? std::string() : p[0] == '=' ? std::string(p + 1) : p[0] == '\0' ? std::string() : (dir / p).string();
    };
    const std::string xdg = at(c.xdg), home = at(c.home);
    // Null and an empty text both come out of at() as an empty string, so the row itself is asked
    // which was meant: null is passed on as unset, "" as set but empty.
    const app::UserStoreFolder got = app::ChooseUserStoreFolder(c.xdg ? xdg.c_str() : nullptr, c.home ? home.c_str() : nullptr);
    std::string out;
    const fs::path want = *c.folder ? dir / c.folder : fs::path();
    if (got.folder != want) out += "folder " + got.folder.string() + ", expected " + want.string() + "\n";
    if (!want.empty() && !fs::is_directory(want)) out += "folder not made\n";
    // Searching for "" always succeeds, so the first half is needed to catch a problem where none
    // was expected.
    if ((*c.problem == '\0') != got.problem.empty() || got.problem.find(c.problem) == std::string::npos)
        out += "problem '" + got.problem + "', expected '" + c.problem + "'\n";
    // Gives back the rights, so that whatever lies in these folders can be deleted afterwards.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::permissions(dir / "ro" / "cellfall" / "cellfall", fs::perms::owner_all);
    return out;
}

TEST(UserStoreFolder, TheDataFolderOrWhyThereIsNone) {
    // An XDG_DATA_HOME that is empty or relative gives way to HOME, but one that cannot be used is
    // reported, even with a good HOME. A folder that is only not writable is still returned, along
    // with its problem.
    const FolderCase cases[] = {
        {"XDG_DATA_HOME", "data", "home", "data/cellfall/cellfall", ""},
        {"HOME only", nullptr, "home", "home/.local/share/cellfall/cellfall", ""},
        {"an empty XDG_DATA_HOME counts as unset", "", "home", "home/.local/share/cellfall/cellfall", ""},
        {"a relative XDG_DATA_HOME is ignored", "=rel/data", "home", "home/.local/share/cellfall/cellfall", ""},
        {"neither set", nullptr, nullptr, "", "neither HOME nor XDG_DATA_HOME is set"},
        {"XDG_DATA_HOME is a file", "a-file", "home", "", "cannot make the data folder "},
        {"XDG_DATA_HOME may not be written", "locked", "home", "", "cannot make the data folder ", true},
        {"the data folder exists but may not be written", "ro", nullptr, "ro/cellfall/cellfall", " is not writable", true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unprivileged) {
            EXPECT_EQ(testsupport::AsOrdinaryUser([&](const fs::path& dir) { return TryFolder(c, dir); }), "");
            continue;
        }
        const fs::path dir = fs::path(::testing::TempDir()) / ("user-folder-" + test::UniqueSuffix());
        fs::remove_all(dir);
        EXPECT_EQ(TryFolder(c, dir), "");
        fs::remove_all(dir);
    }
}

std::string NoticeText(app::HeadlessSession& s) {
    eng::Entity* e = s.world().FindByName("StoreNotice");
    // A missing label gives its own text, so it cannot pass for an empty notice.
    return e && e->GetComponent<eng::Label>() ? e->GetComponent<eng::Label>()->text : "<no notice line>";
}

// A headless menu on an empty store folder `dir`/store.
headless::Options FreshStore(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    headless::Options o;
    o.headless = true;
    o.assetsDir = CELLFALL_ASSETS;
    o.storeDir = (dir / "store").string();
    return o;
}

TEST(UserStoreFolder, TheMenuSaysWhenScoresWillNotBeKept) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("store-notice-" + test::UniqueSuffix());
    const headless::Options o = FreshStore(dir);
    {
        app::HeadlessSession s(o, "", "test");
        s.Run(2);
        EXPECT_EQ(NoticeText(s), "");
        // What the window adds when its data folder is missing.
        {
            test::CapturedStderr err;
            app::TellWhenScoresAreNotKept(s.world(), "no data folder, as neither HOME nor XDG_DATA_HOME is set");
            EXPECT_EQ(err.text(), "cellfall: scores will not be kept: no data folder, as neither HOME nor XDG_DATA_HOME is set\n");
        }
        s.world().LoadSceneNow("Menu");
        s.Run(2);
        EXPECT_EQ(NoticeText(s), "Scores will not be kept: no data folder, as neither HOME nor XDG_DATA_HOME is set");
    }
    // A store file that cannot be read: the store's own reason.
    fs::remove_all(dir / "store");
    fs::create_directories(dir / "store");
    fs::create_symlink("/proc/self/mem", dir / "store" / "store.txt");
    app::HeadlessSession s(o, "", "test");
    s.Run(2);
    EXPECT_NE(NoticeText(s).find("Scores will not be kept: "), std::string::npos) << NoticeText(s);
    EXPECT_NE(NoticeText(s).find("cannot be read: " + std::generic_category().message(EIO)), std::string::npos) << NoticeText(s);
    test::CapturedStderr err;
    app::TellWhenScoresAreNotKept(s.world(), "");
    EXPECT_NE(err.text().find("cellfall: scores will not be kept: "), std::string::npos);
    fs::remove_all(dir);
}

// A write that starts failing while the menu is on screen shows on its notice line at once and is
// said once on standard error; a later write that works clears the notice.
TEST(UserStoreFolder, AWriteThatFailsInMidRunShowsOnTheNoticeLine) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("store-midrun-" + test::UniqueSuffix());
    const headless::Options o = FreshStore(dir);
    app::HeadlessSession s(o, "", "test");
    app::TellWhenScoresAreNotKept(s.world(), "");
    s.Run(2);
    ASSERT_EQ(NoticeText(s), "");
    fs::remove_all(dir / "store" / "store.txt");
    fs::create_directory(dir / "store" / "store.txt");  // in the way of the next write
    test::CapturedStderr err;
    s.Add("2 click MusicButton\n4 click FxButton\n");
    s.Run(6);
    EXPECT_NE(NoticeText(s).find("Scores will not be kept: cannot write "), std::string::npos) << NoticeText(s);
    EXPECT_NE(NoticeText(s).find("is a folder, not a regular file"), std::string::npos) << NoticeText(s);
    const std::string said = err.text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cellfall: store: cannot write "), std::string::npos) << said;

    fs::remove(dir / "store" / "store.txt");
    s.Add("7 click MusicButton\n");
    s.Run(2);
    EXPECT_EQ(NoticeText(s), "");
    fs::remove_all(dir);
}

}  // namespace
