// The single-instance accessor and the ad facade: finding, creating, re-searching, quitting,
// re-entrant creation, forwarding only while online, and the reward flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "support/UniqueSuffix.h"
#include "engine/core/World.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsTypes.h"
#include "game/ads/Showbanner.h"
#include "game/ads/Singleton.h"

namespace {

using game::AdsControl;

// Stands in for the banner, interstitial and rewarded components: counts what reaches it.
class FakeFormat : public eng::Component {
public:
    // Keeps each call's name in arrival order, repeats included, so a test can compare the whole
    // vector and notice an extra, missing or reordered request.
    std::vector<std::string> calls;
    void RequestBanner() { calls.push_back("RequestBanner"); }
    void RemoveBanner() { calls.push_back("RemoveBanner"); }
    void ShowInterstitialVideo() { calls.push_back("ShowInterstitialVideo"); }
    void Reset() { calls.push_back("Reset"); }
    void ShowRewardBasedAd() { calls.push_back("ShowRewardBasedAd"); }
};

// Its creation asks for the instance again, as a component that wires itself up might.
class SelfAsking : public game::Singleton<SelfAsking> {
public:
    // Stays null unless OnCreate runs, so comparing it with the returned pointer also shows that
    // the hook was called.
    SelfAsking* seenAtCreation = nullptr;
    // Runs inside the creation that an outer Instance call has started. The nested call has to
    // yield this same object; starting another search or creation from here would make a second
    // instance.
    void OnCreate() override { seenAtCreation = Instance(world()); }
};

// Entities that are listed but no longer alive are left out, so a destroyed facade does not count
// as a duplicate.
int CountNamed(const eng::World& w, const std::string& name) {
    return static_cast<int>(std::count_if(w.entities().begin(), w.entities().end(),
                                          [&](const eng::Entity* e) { return e->alive() && e->name() == name; }));
}

struct AdsTest : ::testing::Test {
    eng::TypeRegistry types;
    std::unique_ptr<eng::World> world;
    std::filesystem::path dir;

    void SetUp() override {
        eng::RegisterEngineTypes(types);
        game::RegisterAdsTypes(types);
        types.Register<FakeFormat>("FakeFormat")
            .Operation("RequestBanner", &FakeFormat::RequestBanner)
            .Operation("RemoveBanner", &FakeFormat::RemoveBanner)
            .Operation("ShowInterstitialVideo", &FakeFormat::ShowInterstitialVideo)
            .Operation("Reset", &FakeFormat::Reset)
            .Operation("ShowRewardBasedAd", &FakeFormat::ShowRewardBasedAd);
        types.Register<SelfAsking>("SelfAsking");
        AdsControl::ClearRegistrationsForTests();
        dir = std::filesystem::temp_directory_path() / ("cf_ads_" + test::UniqueSuffix());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Next.json") << R"({"entities": [{"name": "floor"}]})";
        world = std::make_unique<eng::World>(types);
        world->SetSceneFolder(dir);
        world->device().SetNetworkOverride(eng::Reachability::ViaLocalNetwork);
    }
    void TearDown() override {
        world.reset();
        AdsControl::ClearRegistrationsForTests();
        std::filesystem::remove_all(dir);
    }
    void Frame() {
        world->input().BeginFrame();
        world->RunFrame(1.0 / 60);
    }
    AdsControl* PlaceFacade(const std::string& name) {
        return world->AddComponent<AdsControl>(*world->CreateEntity(name));
    }
    FakeFormat* Fake(const std::string& name) { return world->AddComponent<FakeFormat>(*world->CreateEntity(name)); }
};

TEST_F(AdsTest, InstanceReturnsTheFacadeOfTheLoadedSceneWithoutMakingAnother) {
    AdsControl* placed = PlaceFacade("Ads");
    // The total catches an added entity whatever its name, which the count by name further down
    // would miss.
    const std::size_t entities = world->entities().size();
    EXPECT_EQ(AdsControl::Instance(*world), placed);
    EXPECT_EQ(AdsControl::Instance(*world), placed);
    EXPECT_EQ(world->entities().size(), entities);
    EXPECT_EQ(CountNamed(*world, "AdsControl (Singleton)"), 0);
    EXPECT_FALSE(placed->entity().survivesLoads());  // the accessor does not mark what it finds
}

TEST_F(AdsTest, InstanceCreatesAFacadeThatSurvivesSceneLoads) {
    AdsControl* made = AdsControl::Instance(*world);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->entity().name(), "AdsControl (Singleton)");
    EXPECT_EQ(made->entity().components().size(), 1u);
    EXPECT_TRUE(made->entity().survivesLoads());
    world->LoadSceneNow("Next");
    EXPECT_TRUE(made->alive());
    EXPECT_EQ(AdsControl::Instance(*world), made);
    EXPECT_EQ(CountNamed(*world, "AdsControl (Singleton)"), 1);
}

TEST_F(AdsTest, ADestroyedCachedFacadeMakesTheNextAccessSearchAgain) {
    AdsControl* first = PlaceFacade("Ads");
    // This access puts the first facade in the cache. Without it the test would exercise a plain
    // first search, not recovery from a stale entry.
    ASSERT_EQ(AdsControl::Instance(*world), first);
    world->Destroy(&first->entity());
    AdsControl* second = PlaceFacade("Ads again");
    EXPECT_EQ(AdsControl::Instance(*world), second);
    EXPECT_EQ(CountNamed(*world, "AdsControl (Singleton)"), 0);
}

TEST_F(AdsTest, AccessWhileQuittingIsRefusedWithAWarning) {
    ASSERT_NE(AdsControl::Instance(*world), nullptr);
    world->Quit();
    EXPECT_EQ(AdsControl::Instance(*world), nullptr);
    const auto& lines = world->log().Lines();
    // Searches the whole log because quitting may write lines of its own; the text has to match
    // exactly, type name included.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Singleton] Instance 'AdsControl' already destroyed. Returning null."),
              lines.end());
    // Each type has its own flag: other single-instance types are not shut down with it.
    EXPECT_TRUE(game::Singleton<AdsControl>::ShuttingDown());
    // SelfAsking uses the same template but is never asked for in this test, so a flag shared
    // between instantiations would show up here.
    EXPECT_FALSE(game::Singleton<SelfAsking>::ShuttingDown());
}

TEST_F(AdsTest, AGameAfterAQuitOneGetsItsFacadeAgain) {
    ASSERT_NE(AdsControl::Instance(*world), nullptr);
    world->Quit();
    ASSERT_EQ(AdsControl::Instance(*world), nullptr);
    // The quit game's world is gone; the next one (often at the same address) is a new game.
    world.reset();
    EXPECT_FALSE(game::Singleton<AdsControl>::ShuttingDown());  // over with the world that quit
    world = std::make_unique<eng::World>(types);
    AdsControl* again = AdsControl::Instance(*world);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->entity().name(), "AdsControl (Singleton)");
    EXPECT_TRUE(world->log().Lines().empty());
    world->Quit();  // watched anew
    EXPECT_EQ(AdsControl::Instance(*world), nullptr);
}

TEST_F(AdsTest, ACreationThatAsksForTheInstanceGetsTheOneBeingCreated) {
    SelfAsking* made = SelfAsking::Instance(*world);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seenAtCreation, made);
    EXPECT_EQ(CountNamed(*world, "SelfAsking (Singleton)"), 1);
    EXPECT_EQ(world->entities().size(), 1u);
}

TEST_F(AdsTest, RequestsReachTheirFormatOnlyWhileOnline) {
    FakeFormat* banner = Fake("Banner");
    FakeFormat* interstitial = Fake("Interstitial");
    FakeFormat* rewarded = Fake("Rewarded");
    // Registrations are static members, so the facade created afterwards needs no link to the
    // entities that hold the fakes.
    AdsControl::bannerInstance = banner;
    AdsControl::interstitialInstance = interstitial;
    AdsControl::rewardedInstance = rewarded;
    AdsControl* ads = AdsControl::Instance(*world);
    // The interstitial is asked for twice to show that the facade passes both requests on and does
    // not space them out itself.
    auto askAll = [ads] {
        ads->ShowBanner();
        ads->RemoveBanner();
        ads->ShowInterstitial();
        ads->ShowInterstitial();
        ads->ShowRewarded();
    };

    world->device().SetNetworkOverride(eng::Reachability::NotReachable);
    // Cleared after the facade exists, so the empty-log check below covers the five requests and
    // nothing earlier.
    world->log().Clear();
    askAll();
    EXPECT_TRUE(banner->calls.empty());
    EXPECT_TRUE(interstitial->calls.empty());
    EXPECT_TRUE(rewarded->calls.empty());
    EXPECT_TRUE(world->log().Lines().empty());

    for (auto online : {eng::Reachability::ViaCarrier, eng::Reachability::ViaLocalNetwork}) {
        world->device().SetNetworkOverride(online);
        // Without clearing, the second round would add to the first and the banner would hold four
        // names instead of two.
        banner->calls.clear();
        interstitial->calls.clear();
        rewarded->calls.clear();
        askAll();
        EXPECT_EQ(banner->calls, (std::vector<std::string>{"RequestBanner", "RemoveBanner"}));
        EXPECT_EQ(interstitial->calls, (std::vector<std::string>{"ShowInterstitialVideo", "ShowInterstitialVideo"}));
        EXPECT_EQ(rewarded->calls, (std::vector<std::string>{"ShowRewardBasedAd"}));
    }
}

TEST_F(AdsTest, WithoutRegisteredFormatsEveryRequestDoesNothing) {
    AdsControl* ads = AdsControl::Instance(*world);
    FakeFormat* gone = Fake("Gone");
    // Covers both kinds of absence in one test: this registration will be dead, while banner and
    // rewarded were left unset by SetUp.
    AdsControl::interstitialInstance = gone;
    world->Destroy(&gone->entity());  // a destroyed registration counts as none
    world->log().Clear();
    // Calling by name also checks that the four operations are registered. The result is true
    // although no ad is shown, so it tells that the operation was found, not that it had an
    // effect.
    for (const char* op : {"ShowBanner", "RemoveBanner", "ShowInterstitial", "ShowRewarded"})
        EXPECT_TRUE(world->CallOperation(*ads, op)) << op;
    EXPECT_TRUE(world->log().Lines().empty());
    EXPECT_FALSE(ads->IsRewarded);
    EXPECT_FALSE(ads->IsRewardedVideoClosed);
}

TEST_F(AdsTest, RewardFailMarksTheVideoClosedWithoutRewardAlsoOffline) {
    AdsControl* ads = AdsControl::Instance(*world);
    world->device().SetNetworkOverride(eng::Reachability::NotReachable);
    // Set beforehand so that the first round has something to clear; the later rounds check that
    // repeating the call changes nothing.
    ads->IsRewarded = true;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(world->CallOperation(*ads, "RewardFail"));
        EXPECT_TRUE(ads->IsRewardedVideoClosed);
        EXPECT_FALSE(ads->IsRewarded);
    }
}

TEST_F(AdsTest, ShowbannerAsksForABannerWhenItsSceneStarts) {
    std::ofstream(dir / "Menu.json") << R"({"entities": [
      {"name": "Ads", "components": [{"type": "AdsControl"}, {"type": "FakeFormat"}]},
      {"name": "Banner Request", "components": [{"type": "Showbanner"}]}
    ]})";
    world->LoadSceneNow("Menu");
    auto* banner = world->FindComponent<FakeFormat>();
    ASSERT_NE(banner, nullptr);
    // Registration comes after the load but before the first frame, because Showbanner makes its
    // request when it starts, within that frame. Any later and the request would find no banner.
    AdsControl::bannerInstance = banner;
    Frame();
    EXPECT_EQ(banner->calls, std::vector<std::string>{"RequestBanner"});
    EXPECT_EQ(AdsControl::Instance(*world), world->FindComponent<AdsControl>());
    EXPECT_EQ(CountNamed(*world, "AdsControl (Singleton)"), 0);

    // A scene start while offline asks nothing of the banner.
    world->device().SetNetworkOverride(eng::Reachability::NotReachable);
    world->LoadSceneNow("Menu");
    // The second load brings a new fake, so it is looked up and registered again; checking the old
    // one would say nothing about this scene's start.
    banner = world->FindComponent<FakeFormat>();
    AdsControl::bannerInstance = banner;
    Frame();
    EXPECT_TRUE(banner->calls.empty());
}

TEST_F(AdsTest, TheRewardWatchReportsOnceTheVideoHasClosed) {
    AdsControl* ads = AdsControl::Instance(*world);
    FakeFormat* interstitial = Fake("Interstitial");
    AdsControl::interstitialInstance = interstitial;
    std::vector<bool> results;
    // The callback refers to a local vector while the facade lives until TearDown, so it is set to
    // null before the test body ends.
    ads->delegeteRewardedResult = [&results](bool b) { results.push_back(b); };
    ads->WatchRewardedResult();
    Frame();
    Frame();
    EXPECT_TRUE(results.empty());
    // The closed flag is what ends the watch, and IsRewarded is the value it then reports. Both
    // are set between frames, so the watch sees them together.
    ads->IsRewarded = true;
    ads->IsRewardedVideoClosed = true;
    Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(interstitial->calls, std::vector<std::string>{"Reset"});  // the interval starts over

    // A failed video: no interval reset, and a watch without a callback only ends.
    ads->RewardFail();
    // RewardFail has already set the closed flag, so the watch finishes inside this call: false
    // arrives without a frame in between.
    ads->WatchRewardedResult();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(interstitial->calls.size(), 1u);
    ads->delegeteRewardedResult = nullptr;
    ads->WatchRewardedResult();
    // Gives a watch that was still running the chance to report; the count staying at two shows
    // that none was.
    Frame();
    EXPECT_EQ(results.size(), 2u);
}

}  // namespace
