// Key rebinding: the rows of the key panel, what a new key replaces and takes away, the player's
// copy of the input map in the data folder across restarts, and copies that cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KeyScript.h"
#include "Scenario.h"
#include "engine/input/PlayerInputMap.h"
#include "game/frontend/KeyBindings.h"
#include "support/CapturedStderr.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct TempDir : test::TempFolder {
    TempDir() : TempFolder("cellfall-keys") {}
};

std::string Read(const fs::path& p) { return test::ReadWhole(p); }

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

headless::Options Options(const std::string& scene, const fs::path& store) {
    auto o = scenario::GameOptions();
    o.scene = scene;
    o.storeDir = store.string();
    return o;
}

std::vector<std::string> KeysOf(eng::World& w, const std::string& button) {
    std::vector<std::string> out;
    for (eng::Key k : w.input().map().buttons.at(button)) out.emplace_back(eng::KeyName(k));
    return out;
}

using Keys = std::vector<std::string>;

// The key panel open, row `row` activated at frame 2 and `key` pressed two frames later.
std::string Rebind(const std::string& row, const std::string& key) {
    return "0 click SettingsButton\n1 click SettingsKeys\n2 click " + row + "\n" + scenario::KeyTaps(4, {key});
}

TEST(KeyRebinding, ANewKeyIsKeptInThePlayersMapAndPlaysAfterARestart) {
    TempDir data;
    {
        auto s = scenario::Start(Rebind("BindMoveLeft", "Q"), Options("Menu", data.path));
        s->Run(3);
        EXPECT_EQ(s->world().FindByName("BindMoveLeftKeys")->GetComponent<eng::Label>()->text, "press a key (Esc: keep)");
        s->Run(4);
        EXPECT_EQ(KeysOf(s->world(), "MoveLeft"), (Keys{"Q", "PadLeft"}));
        EXPECT_EQ(s->world().FindByName("BindMoveLeftKeys")->GetComponent<eng::Label>()->text, "Q  |  PadLeft");
    }
    ASSERT_TRUE(fs::exists(data.path / "input.json"));
    const eng::InputMap kept = eng::InputMap::Parse(Read(data.path / "input.json"), "input.json");
    EXPECT_EQ(kept.buttons.at("MoveLeft").size(), 2u);
    // The shipped map is untouched.
    EXPECT_NE(Read(fs::path(CELLFALL_ASSETS) / "input.json").find("\"MoveLeft\": [\"Left\""), std::string::npos);

    scenario::Game g("0 spawn ShapeO\n" + scenario::KeyTaps(2, {"Left", "Q"}), Options("Game", data.path));
    g.To(2);
    const float x = g.piece().entity().Position().x;
    g.To(4);
    EXPECT_EQ(g.piece().entity().Position().x, x);  // Left no longer moves it
    g.To(6);
    EXPECT_EQ(g.piece().entity().Position().x, x - 1);
}

TEST(KeyRebinding, AKeyReplacesItsKindAndLeavesEveryOtherButton) {
    const struct {
        const char* row;
        const char* key;
        const char* button;
        Keys keys;
        const char* other;  // a button that had the key before
        Keys otherKeys;
    } cases[] = {
        {"BindMoveLeft", "D", "MoveLeft", {"D", "PadLeft"}, "MoveRight", {"Right", "PadRight"}},
        {"BindHold", "PadY", "Hold", {"C", "LeftShift", "PadY"}, "Hold", {"C", "LeftShift", "PadY"}},
        {"BindFastDrop", "Enter", "FastDrop", {"Enter", "PadB", "PadRightShoulder"}, "FastDrop", {"Enter", "PadB", "PadRightShoulder"}},
        // The two rotation buttons share every key, so they are one row and change together.
        {"BindRotate", "R", "Rotate", {"R", "PadA"}, "ToggleRotation", {"R", "PadA"}},
        {"BindMoveDown", "Up", "MoveDown", {"Up", "PadDown"}, "Rotate", {"W", "N", "PadA"}},
        // Escape keeps the old keys.
        {"BindPause", "Escape", "Pause", {"P", "Escape", "PadStart"}, "Pause", {"P", "Escape", "PadStart"}},
    };
    for (const auto& c : cases) {
        TempDir data;
        auto s = scenario::Start(Rebind(c.row, c.key), Options("Menu", data.path));
        s->Run(8);
        EXPECT_EQ(KeysOf(s->world(), c.button), c.keys) << c.row << " " << c.key;
        EXPECT_EQ(KeysOf(s->world(), c.other), c.otherKeys) << c.row << " " << c.key;
        // The wait is over (the key that ended it closed nothing): the panel steers again.
        EXPECT_TRUE(s->world().FindByName("KeysPanel")) << c.row;
        const auto before = s->Dump()["focus"];
        s->Add(scenario::KeyTaps(s->world().FramesRun(), {"Down"}));
        s->Run(2);
        EXPECT_NE(s->Dump()["focus"], before) << c.row;
    }
}

// The row's "+": the key joins the row's keys of its kind (and still leaves every other button);
// a key the row already has changes nothing.
TEST(KeyRebinding, PlusAddsASecondKeyToARow) {
    const struct {
        const char* row;
        const char* key;
        const char* button;
        Keys keys;
        const char* other;
        Keys otherKeys;
    } cases[] = {
        {"BindMoveLeft", "Q", "MoveLeft", {"Left", "A", "Q", "PadLeft"}, "MoveRight", {"Right", "D", "PadRight"}},
        {"BindMoveLeft", "D", "MoveLeft", {"Left", "A", "D", "PadLeft"}, "MoveRight", {"Right", "PadRight"}},
        {"BindHardDrop", "PadB", "HardDrop", {"X", "PadY", "PadB"}, "FastDrop", {"Space", "PadRightShoulder"}},
        {"BindRotate", "A", "ToggleRotation", {"Up", "W", "N", "A", "PadA"}, "MoveLeft", {"Left", "PadLeft"}},
        {"BindPause", "P", "Pause", {"P", "Escape", "PadStart"}, "Pause", {"P", "Escape", "PadStart"}},
    };
    for (const auto& c : cases) {
        TempDir data;
        auto s = scenario::Start("0 click SettingsButton\n1 click SettingsKeys\n2 click " + std::string(c.row) + "Add\n" +
                                     scenario::KeyTaps(4, {c.key}),
                                 Options("Menu", data.path));
        s->Run(3);
        EXPECT_EQ(s->world().FindByName(std::string(c.row) + "Keys")->GetComponent<eng::Label>()->text, "a key to add (Esc: keep)");
        s->Run(5);
        EXPECT_EQ(KeysOf(s->world(), c.button), c.keys) << c.row << " + " << c.key;
        EXPECT_EQ(KeysOf(s->world(), c.other), c.otherKeys) << c.row << " + " << c.key;
    }
}

// The rows say what the buttons do: the two rotation buttons are the walk.
TEST(KeyRebinding, RowsAreNamedForWhatThePlayerDoes) {
    EXPECT_EQ(game::KeyBindings::RowCaption({"Rotate", "ToggleRotation"}), "Walk the ringed cell");
    EXPECT_EQ(game::KeyBindings::RowCaption({"MoveLeft"}), "Move left");
    TempDir data;
    auto s = scenario::Start("0 click SettingsButton\n1 click SettingsKeys\n", Options("Menu", data.path));
    s->Run(3);
    EXPECT_EQ(s->world().FindByName("BindRotateName")->GetComponent<eng::Label>()->text, "Walk the ringed cell");
}

TEST(KeyRebinding, ResetGoesBackToTheShippedKeysAndRemovesTheCopy) {
    TempDir data;
    auto s = scenario::Start(Rebind("BindHold", "H") + "10 click KeysReset\n", Options("Menu", data.path));
    s->Run(9);
    EXPECT_TRUE(fs::exists(data.path / "input.json"));
    s->Run(3);
    EXPECT_FALSE(fs::exists(data.path / "input.json"));
    EXPECT_EQ(s->world().input().map(), s->world().input().shippedMap());
}

// Rows come from the map, so a button added to it has its row at once.
TEST(KeyRebinding, EveryButtonOfTheMapHasARow) {
    TempDir assets, data;
    for (const auto& e : fs::directory_iterator(CELLFALL_ASSETS))
        if (e.path().filename() != "input.json") fs::create_directory_symlink(e.path(), assets.path / e.path().filename());
    std::string map = Read(fs::path(CELLFALL_ASSETS) / "input.json");
    map.replace(map.find("\"buttons\": {") + 12, 0, "\n    \"Boost\": [\"Enter\"],");
    Write(assets.path / "input.json", map);
    auto o = Options("Menu", data.path);
    o.assetsDir = assets.path.string();
    auto s = scenario::Start("0 click SettingsButton\n1 click SettingsKeys\n", o);
    s->Run(3);
    // The rotation twins share one row, named after the first of them.
    for (const auto& [name, keys] : s->world().input().map().buttons)
        EXPECT_TRUE(name == "ToggleRotation" || s->world().FindByName("Bind" + name)) << name;
    EXPECT_EQ(s->world().FindByName("BindBoostKeys")->GetComponent<eng::Label>()->text, "Enter");
}

TEST(KeyRebinding, ACopyThatCannotBeUsedIsReportedOnceAndKept) {
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "{\"buttons\": ", "not valid JSON"},
        {"unknown key", R"({"buttons": {"MoveLeft": ["Lft"]}})", "unknown key 'Lft'"},
        {"not a list", R"({"buttons": {"MoveLeft": "Left"}})", "expected a list of key names"},
        {"unknown section", R"({"keys": {}})", "unknown key 'keys'"},
    };
    for (const auto& c : cases) {
        TempDir data;
        Write(data.path / "input.json", c.text);
        test::CapturedStderr captured;
        auto s = scenario::Start("", Options("Game", data.path));
        const std::string err = captured.text();
        s->Run(2);
        EXPECT_EQ(s->world().input().map(), s->world().input().shippedMap()) << c.what;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find("playing with the shipped keys"), std::string::npos) << c.what;
        int lines = 0;
        for (const auto& l : s->world().log().Lines()) lines += l.starts_with("input map: ");
        EXPECT_EQ(lines, 1) << c.what;
        EXPECT_EQ(Read(data.path / "input.json"), c.text) << c.what;
    }
    TempDir folder;
    fs::create_directory(folder.path / "input.json");
    test::CapturedStderr captured;
    auto s = scenario::Start("", Options("Game", folder.path));
    EXPECT_NE(captured.text().find("not a file"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(folder.path / "input.json"));
}

// A copy from an older game names fewer buttons, and perhaps some that are gone: it changes only
// the buttons both know.
TEST(KeyRebinding, AnOlderCopyChangesOnlyTheButtonsItNames) {
    TempDir data;
    Write(data.path / "input.json", R"({"buttons": {"MoveLeft": ["J"], "Jump": ["K"]}})");
    auto s = scenario::Start("", Options("Game", data.path));
    eng::World& w = s->world();
    EXPECT_EQ(KeysOf(w, "MoveLeft"), (Keys{"J"}));
    EXPECT_EQ(w.input().map().buttons.count("Jump"), 0u);
    EXPECT_EQ(w.input().map().buttons.at("Hold"), w.input().shippedMap().buttons.at("Hold"));
    EXPECT_EQ(w.input().map().axes, w.input().shippedMap().axes);
    for (const auto& l : w.log().Lines()) EXPECT_FALSE(l.starts_with("input map: ")) << l;
}

}  // namespace

namespace {

// Two copies of the game open on one data folder, each rebinding one button: neither throws the
// other's key away, and the later change of a button wins.
TEST(KeyRebinding, TwoCopiesRebindingKeepEachOthersKeys) {
    TempDir data;
    auto a = scenario::Start("0 click SettingsButton\n1 click SettingsKeys\n", Options("Menu", data.path));
    a->Run(2);  // open since before the other copy saved anything
    {
        auto b = scenario::Start(Rebind("BindMoveLeft", "Q"), Options("Menu", data.path));
        b->Run(8);
    }
    a->Add("10 click BindHold\n" + scenario::KeyTaps(12, {"V"}));
    a->Run(14);
    EXPECT_EQ(KeysOf(a->world(), "Hold").front(), "V");
    EXPECT_EQ(KeysOf(a->world(), "MoveLeft"), (Keys{"Q", "PadLeft"})) << "the other copy's key plays here too";
    const eng::InputMap kept = eng::InputMap::Parse(Read(data.path / "input.json"), "input.json");
    EXPECT_EQ(kept.buttons.at("MoveLeft").front(), eng::Key::Q);
    EXPECT_EQ(kept.buttons.at("Hold").front(), eng::Key::V);
}

TEST(KeyRebinding, ALinkedCopyIsWrittenThroughAndLeftoversGo) {
    TempDir data;
    fs::create_directories(data.path / "synced");
    fs::create_symlink("synced/keys.json", data.path / "input.json");
    Write(data.path / "synced" / "keys.json.tmp-Ab12Cd", "{");  // a save killed half way, beside its target
    {
        test::CapturedStderr captured;
        auto s = scenario::Start(Rebind("BindMoveLeft", "Q"), Options("Menu", data.path));
        EXPECT_NE(captured.text().find("which is not there yet"), std::string::npos) << captured.text();
        s->Run(8);
    }
    EXPECT_TRUE(fs::is_symlink(data.path / "input.json"));
    EXPECT_FALSE(fs::exists(data.path / "synced" / "keys.json.tmp-Ab12Cd"));
    const eng::InputMap kept = eng::InputMap::Parse(Read(data.path / "synced" / "keys.json"), "keys.json");
    EXPECT_EQ(kept.buttons.at("MoveLeft").front(), eng::Key::Q);

    TempDir looped;
    fs::create_symlink("input.json", looped.path / "input.json");
    test::CapturedStderr captured;
    auto s = scenario::Start("", Options("Game", looped.path));
    EXPECT_NE(captured.text().find("links to itself"), std::string::npos) << captured.text();
    EXPECT_EQ(fs::read_symlink(looped.path / "input.json"), "input.json");
}

}  // namespace
