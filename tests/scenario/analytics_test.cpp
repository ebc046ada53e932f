// Analytics: the service's check on a worker thread handed to the world's thread, its events file,
// and the component in the real menu and game: offline, before ready, the level-up event, the
// feedback button, a check that fails, a completion outliving its component, repeatable runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Scenario.h"
#include "support/UniqueSuffix.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/World.h"
#include "game/ads/AnalyticsControl.h"
#include "game/core/GameController.h"
#include "game/frontend/TimedNote.h"

namespace {

// Count compares whole lines, so this must equal the logged text to the character. If the wording
// of the log line changed, the tests that expect a count of 0 would go on passing without proving
// anything.
const char* const kReady = "[AnalyticsControl] analytics ready: dependencies available";

// Returns an empty folder of its own for each call. The caller removes it at the end of the test,
// so a test that stops early at a failed ASSERT leaves its folder behind.
std::filesystem::path TempFolder(const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path() / ("cf_analytics_" + tag + "_" + test::UniqueSuffix());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that cannot be opened gives an empty list, the same as an empty file, so only a
// comparison with expected lines shows that the file was written.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

headless::Options Menu() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    return o;
}

// The cast is there only to call log() through a const reference; the lines are read, not changed.
int Count(const eng::World& w, const std::string& line) {
    const auto& lines = const_cast<eng::World&>(w).log().Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// ---- the service -------------------------------------------------------------------------------

TEST(AnalyticsService, TheCheckCompletesOnTheWorldsThreadAtTheNextFrame) {
    eng::TypeRegistry types;
    eng::World world(types);
    const auto dir = TempFolder("check");
    auto made = std::make_unique<eng::Analytics>(world, dir);
    // Taken before the pointer is given away: moving a unique_ptr leaves the object at its
    // address, so the reference stays good while the world keeps the service.
    eng::Analytics& analytics = *made;
    world.AddService(std::move(made));

    std::vector<eng::DependencyStatus> seen;
    std::thread::id ranOn;
    analytics.CheckDependencies([&](eng::DependencyStatus s) {
        seen.push_back(s);
        ranOn = std::this_thread::get_id();
    });
    // Set between two asks, it must affect only the second. The first still reports Available, and
    // the answers arrive in the order of asking.
    analytics.SetCheckResultForTests(eng::DependencyStatus::UnavailableUpdating);
    analytics.CheckDependencies([&](eng::DependencyStatus s) { seen.push_back(s); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(seen.empty());  // however long the workers have been done
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(seen, (std::vector<eng::DependencyStatus>{eng::DependencyStatus::Available, eng::DependencyStatus::UnavailableUpdating}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // No folder to write to: the real check says the service's file is missing.
    eng::Analytics homeless(world, dir / "nowhere");
    homeless.CheckDependencies([&](eng::DependencyStatus s) { seen.push_back(s); });
    // This instance was never passed to AddService, so the test calls its BeginFrame by hand.
    homeless.BeginFrame(0);
    world.RunFrame(1.0 / 60);
    // The last entry before this check was UnavailableUpdating, so a completion that never came
    // would fail here.
    EXPECT_EQ(seen.back(), eng::DependencyStatus::UnavailableMissing);
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsService, SendsOnlyWhileCollectionIsOnAndWritesOneJsonLineAnEvent) {
    eng::TypeRegistry types;
    eng::World world(types);
    const auto dir = TempFolder("lines");
    eng::Analytics analytics(world, dir);
    analytics.LogEvent("FEED_BACK");
    EXPECT_TRUE(analytics.Sent().empty());
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("FEED_BACK");
    // 5000000000 does not fit in 32 bits, so the line in the file also shows that the level is
    // carried as a 64-bit number.
    analytics.LogEvent(eng::Analytics::kEventLevelUp, {{eng::Analytics::kParameterLevel, 5000000000LL}});
    EXPECT_EQ(analytics.Sent().size(), 2u);
    EXPECT_EQ(FileLines(dir / "analytics.jsonl"),
              (std::vector<std::string>{R"({"name":"FEED_BACK","params":{}})", R"({"name":"level_up","params":{"level":5000000000}})"}));
    std::filesystem::remove_all(dir);
}

// ---- the component in the game ------------------------------------------------------------------

TEST(Analytics, OfflineAtTheSceneStartMeansNothingIsSentForTheSceneLife) {
    // The network is back from frame 10, and the asks in frames 20 and 21 come well after it. The
    // empty list therefore shows that what counts is the state at the scene's start, not at the
    // time of the ask.
    auto s = scenario::Start("0 network off\n5 click FeedbackButton\n10 network on\n20 click FeedbackButton\n"
                             "21 call AnalyticsControl.LevelUp\n",
                             Menu());
    s->Run(30);
    EXPECT_EQ(s->Dump()["analytics"], nlohmann::json::array());
    EXPECT_EQ(Count(s->world(), kReady), 0);
    EXPECT_FALSE(s->world().Service<eng::Analytics>()->CollectionEnabled());
}

TEST(Analytics, AnAskBeforeTheCheckHasCompletedIsDroppedNotKept) {
    const auto dir = TempFolder("early");
    auto o = Menu();
    o.storeDir = dir.string();
    auto s = scenario::Start("0 network on\n0 click FeedbackButton\n", o);
    s->Run(1);  // the check has started
    auto* control = s->world().FindComponent<game::AnalyticsControl>();
    ASSERT_NE(control, nullptr);
    // Called directly between frames 0 and 1. With the click in frame 0 that makes three early
    // asks, none of which may turn up once the component is ready.
    control->Feedback();
    control->LevelUp();
    s->Run(10);
    EXPECT_TRUE(control->IsReady());
    EXPECT_EQ(Count(s->world(), kReady), 1);
    EXPECT_EQ(s->Dump()["analytics"], nlohmann::json::array());
    // FramesRun is the number of the next frame: after 1 + 10 frames it is 11, so the click falls
    // in the single frame run below.
    s->Add(std::to_string(s->world().FramesRun()) + " click FeedbackButton\n");
    s->Run(1);
    EXPECT_EQ(s->Dump()["analytics"], nlohmann::json::parse(R"([{"name": "FEED_BACK", "params": {}}])"));
    EXPECT_EQ(FileLines(dir / "analytics.jsonl"), std::vector<std::string>{R"({"name":"FEED_BACK","params":{}})"});
    // The session ends before its folder is deleted, so it cannot still be using the events file.
    s.reset();
    std::filesystem::remove_all(dir);
}

TEST(Analytics, TheLevelUpEventCarriesTheStoredLevelOrOne) {
    const struct {
        std::vector<std::pair<std::string, int>> store;
        int level;
    } cases[] = {{{}, 1}, {{{"curLevel", 7}}, 7}};
    for (const auto& c : cases) {
        auto o = scenario::GameOptions();
        o.setStore = c.store;
        auto s = scenario::Start("0 network on\n3 call AnalyticsControl.LevelUp\n", o);
        s->Run(5);
        // A braced list of pairs that start with a string becomes a JSON object, so for level 7
        // this is [{"name":"level_up","params":{"level":7}}].
        EXPECT_EQ(s->Dump()["analytics"], (nlohmann::json::array({{{"name", "level_up"}, {"params", {{"level", c.level}}}}})));
    }
}

TEST(Analytics, ACheckThatReportsAnythingButAvailableLeavesItSilentlyNotReady) {
    for (const auto status : {eng::DependencyStatus::UnavailableMissing, eng::DependencyStatus::UnavailablePermission,
                              eng::DependencyStatus::UnavailableOther}) {
        auto s = scenario::Start("0 network on\n5 click FeedbackButton\n6 call AnalyticsControl.LevelUp\n", Menu());
        // Must come before the first Run, because the menu's check starts in frame 0 and takes the
        // result set by then.
        s->world().Service<eng::Analytics>()->SetCheckResultForTests(status);
        // Counted after the start, so lines logged while loading do not matter. Equality at the
        // end means that ten frames added no line of any kind, not just no ready line.
        const std::size_t lines = s->world().log().Lines().size();
        s->Run(10);
        EXPECT_EQ(s->Dump()["analytics"], nlohmann::json::array());
        EXPECT_FALSE(s->world().FindComponent<game::AnalyticsControl>()->IsReady());
        EXPECT_EQ(Count(s->world(), kReady), 0);
        EXPECT_EQ(s->world().log().Lines().size(), lines);
    }
}

TEST(Analytics, ACompletionWhoseComponentASceneChangeDestroyedDoesNothing) {
    // The menu's check starts in frame 0, the game replaces the menu at that frame's end, and the
    // completion arrives in frame 1 for a component that is gone; the game's own one follows.
    auto s = scenario::Start("0 network on\n0 click PlayButton\n", Menu());
    // Runs frames 0 and 1. The menu's completion has arrived by then and the game's has not, so a
    // ready line here could only come from the destroyed component.
    s->Run(2);
    ASSERT_EQ(s->world().SceneName(), "Game");
    EXPECT_EQ(Count(s->world(), kReady), 0);
    s->Run(3);
    EXPECT_EQ(Count(s->world(), kReady), 1);
    EXPECT_TRUE(s->world().FindComponent<game::AnalyticsControl>()->IsReady());
    s->Add(std::to_string(s->world().FramesRun()) + " call AnalyticsControl.Feedback\n");
    s->Run(1);
    EXPECT_EQ(s->Dump()["analytics"].size(), 1u);
}

TEST(Analytics, TheSameScriptGivesTheSameDumpWhateverTheThreadsDo) {
    // Script lines come before the frame's start, where the check's completion arrives: in each
    // scene the first two asks are too early, and the next two are sent.
    std::string script = "0 network on\n";
    // Asks in frames 0 to 3: the completion arrives in frame 1 after that frame's script line, so
    // 0 and 1 are dropped, and 2 and 3 are sent.
    for (int f = 0; f < 4; ++f) script += std::to_string(f) + " click FeedbackButton\n";
    script += "30 click PlayButton\n";
    // The game scene repeats the pattern from frame 31: 31 and 32 are dropped, 33 and 34 are sent,
    // which makes four events in all.
    for (int f = 31; f < 35; ++f) script += std::to_string(f) + " call AnalyticsControl.LevelUp\n";
    // Each call builds a new session and returns its dump by value, so the runs share only the
    // script.
    auto run = [&script] {
        auto s = scenario::Start(script, Menu());
        s->Run(40);
        return s->Dump();
    };
    const nlohmann::json first = run();
    EXPECT_EQ(first["analytics"].size(), 4u);
    // Compares the whole dump, not just the events, and does so several times because a dependence
    // on thread timing may not show in a single run.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run(), first);
}

}  // namespace

// ---- the thank-you and the rate line ------------------------------------------------------------

const std::string& MenuNote(eng::World& w) {
    static const std::string none = "(no note)";
    eng::Entity* e = w.FindByName("MenuNote");
    const auto* note = e ? e->GetComponent<game::TimedNote>() : nullptr;
    return note ? note->shown() : none;
}

// Feedback sends its event and thanks the player; Rate, with no store page to open on this
// platform, says where to rate. Each line goes after a few seconds.
TEST(Analytics, FeedbackThanksThePlayerAndRateSaysWhereToRate) {
    auto s = scenario::Start("0 network on\n20 click FeedbackButton\n", Menu());
    s->Run(21);
    EXPECT_EQ(s->Dump()["analytics"], nlohmann::json::parse(R"([{"name": "FEED_BACK", "params": {}}])"));
    EXPECT_EQ(MenuNote(s->world()), "Thank you for your feedback!");
    s->Run(4 * 60);
    EXPECT_EQ(MenuNote(s->world()), "");
    s->Add(std::to_string(s->world().FramesRun()) + " click RateButton\n");
    s->Run(1);
    EXPECT_NE(MenuNote(s->world()).find("Rate cellfall"), std::string::npos) << MenuNote(s->world());
    // Offline the thank-you still shows; only the event waits for a network.
    auto offline = scenario::Start("0 network off\n5 click FeedbackButton\n", Menu());
    offline->Run(6);
    EXPECT_EQ(MenuNote(offline->world()), "Thank you for your feedback!");
}

// The game-over panel's Rate says it on the panel.
TEST(Analytics, RateOnTheGameOverPanelSaysWhereToRate) {
    auto s = scenario::Start("0 click PlayButton\n", Menu());
    s->Run(20);
    game::GameController* gc = scenario::Controller(s->world());
    ASSERT_NE(gc, nullptr);
    gc->GameOver();
    s->Run(100);
    s->Add(std::to_string(s->world().FramesRun()) + " click RateButton\n");
    s->Run(1);
    ASSERT_TRUE(gc->overNote);
    EXPECT_TRUE(gc->overNote->entity().ActiveInHierarchy());
    EXPECT_NE(gc->overNote->text.find("Rate cellfall"), std::string::npos) << gc->overNote->text;
}
