// The local ad network inside a world: loads answered after a delay of unscaled time or failed,
// events delivered at the start of a frame, the world held while a full-screen ad is on screen,
// the rewarded video's countdown, and ad objects that go away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/World.h"

namespace {

using namespace eng;

// Has the form ValidAdUnitId accepts: the prefix, 16 digits, a slash and 10 digits. A load with an
// id of another form fails, as the "house" case below shows.
const std::string kUnit = "ca-app-pub-0000000000000000/1000000002";

// Counts the frames in which the game ran.
class FrameCounter : public Component {
public:
    // Null means count only. A test that points this at its own list lets its event handlers write
    // there too, so one list shows whether an event came before or after the game's frame. The
    // list has to live for as long as frames run.
    std::vector<std::string>* order = nullptr;
    int frames = 0;
    void OnFrame() override {
        ++frames;
        if (order) order->push_back("frame");
    }
};

struct AdNetworkTest : ::testing::Test {
    TypeRegistry types;
    std::unique_ptr<World> world;
    // Borrowed: the world owns the network once AddService has taken it, so this pointer dangles
    // as soon as the world is reset.
    LocalAdNetwork* net = nullptr;
    FrameCounter* counter = nullptr;
    std::vector<std::string> events;  // "loaded", "failed to load: message", ...

    void SetUp() override {
        types.Register<FrameCounter>("FrameCounter");
        world = std::make_unique<World>(types);
        // Fixes the network state, so that loads don't depend on the machine running the tests.
        world->device().SetNetworkOverride(Reachability::ViaLocalNetwork);
        auto made = std::make_unique<LocalAdNetwork>(world->device());
        // The raw pointer has to be taken before the move, which leaves made empty.
        net = made.get();
        world->AddService(std::move(made));
        counter = world->AddComponent<FrameCounter>(*world->CreateEntity("counter"));
    }
    // A quarter second has an exact binary form, so four frames add up to exactly 1 s and the
    // delay checks need no tolerance.
    void Frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) world->RunFrame(dt);
    }
    // Appends every event of the ad to the shared list, as its name plus any message. Call it once
    // per ad: a second call would subscribe again and list each event twice. The handlers hold
    // this fixture, not a copy of its list.
    void Record(AdObject& ad) {
        for (AdEvent e : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Started, AdEvent::Rewarded,
                          AdEvent::Closed, AdEvent::LeftApplication})
            ad.Subscribe(e, [this, e](AdObject&, const AdEventArgs& a) {
                events.push_back(std::string(AdEventName(e)) + (a.message.empty() ? "" : ": " + a.message));
            });
    }
    // Returns an ad ready to show, owned by the caller. It has side effects: it runs four frames,
    // which also move other ads along, and empties the event list, so whatever was recorded before
    // the call is lost.
    std::unique_ptr<InterstitialAd> LoadedInterstitial() {
        auto ad = net->CreateInterstitial(kUnit);
        Record(*ad);
        ad->Load(AdRequest{});
        Frames(4);
        EXPECT_TRUE(ad->IsLoaded());
        events.clear();
        return ad;
    }
};

TEST_F(AdNetworkTest, ALoadAnswersAfterTheDelayInUnscaledTimeOrFailsWithAMessage) {
    const struct {
        const char* name;
        bool online, failSwitch;
        std::string unit, answer;
    } cases[] = {
        {"online", true, false, kUnit, "loaded"},
        {"offline", false, false, kUnit, "failed to load: network not reachable"},
        {"fail switch", true, true, kUnit, "failed to load: no ad to serve (loads are set to fail)"},
        {"bad unit id", true, false, "house", "failed to load: invalid ad unit id 'house'"},
    };
    world->SetTimeScale(0);  // a paused game still loads ads
    // One network serves all the cases, so both switches are set again in each round; otherwise
    // the "fail switch" setting would spoil the case after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        world->device().SetNetworkOverride(c.online ? Reachability::ViaCarrier : Reachability::NotReachable);
        net->SetFailLoads(c.failSwitch);
        net->SetLoadDelay(1);
        auto ad = net->CreateInterstitial(c.unit);
        Record(*ad);
        ad->Load(AdRequest{});
        Frames(3);
        // Failures wait out the delay too: even a malformed id or a missing network gives no
        // answer before the fourth frame.
        EXPECT_TRUE(events.empty());  // 0.75 s of the 1 s delay
        Frames(1);
        EXPECT_EQ(events, std::vector<std::string>{c.answer});
        EXPECT_EQ(ad->IsLoaded(), c.answer == "loaded");
    }
    // Failed loads count as requests as well, one for each of the four cases.
    EXPECT_EQ(net->CountsOf(AdFormat::Interstitial).requests, 4);
    EXPECT_EQ(world->Time(), 0.0f);
}

TEST_F(AdNetworkTest, EventsComeAtTheStartOfTheNextFrameNeverInsideTheCall) {
    auto ad = LoadedInterstitial();
    std::vector<std::string> order;
    // Set only now, so that the four frames run while loading leave no "frame" entries in the
    // list.
    counter->order = &order;
    ad->Subscribe(AdEvent::Opening, [&order](AdObject&, const AdEventArgs&) { order.push_back("opening"); });
    ad->Show();
    EXPECT_TRUE(order.empty());
    world->RunFrame(0.25);
    EXPECT_EQ(order, std::vector<std::string>{"opening"});  // held: no game frame after it
    net->Close();
    // The close is delivered at the start of this frame and ends the hold, so the game already
    // runs in this same frame rather than in the next.
    world->RunFrame(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"opening", "frame"}));
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdNetworkTest, AFullScreenAdHoldsTheWorldUntilThePlayerClosesIt) {
    auto ad = LoadedInterstitial();
    const float time = world->Time();
    const int frames = counter->frames;
    const long run = world->FramesRun();
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());  // a shown ad is used up
    Frames(20);
    EXPECT_EQ(net->Screen().fullScreen, FullScreenAd::Interstitial);
    EXPECT_FALSE(net->Screen().fullScreenText.empty());
    EXPECT_EQ(world->Time(), time);
    EXPECT_EQ(counter->frames, frames);
    EXPECT_EQ(world->FramesRun(), run + 20);  // frames still count, and the network's clock runs
    // Nothing shows over it, and a second show of the used-up ad shows nothing.
    auto other = LoadedInterstitial();
    other->Show();
    ad->Show();
    // The count goes up for refused shows too: the first show, the one tried over it and the one
    // of the used-up ad make 3.
    EXPECT_EQ(net->CountsOf(AdFormat::Interstitial).shows, 3);
    net->Close();
    Frames(1);
    // Loading the second ad emptied the list, dropping the first ad's "opening". With only
    // "closed" left, neither refused show raised an event.
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_EQ(net->Screen().fullScreen, FullScreenAd::None);
    EXPECT_EQ(counter->frames, frames + 1);
    EXPECT_GT(world->Time(), time);
}

TEST_F(AdNetworkTest, ARewardedVideoEarnsItsRewardAfterItsCountdownAndClosesWhenDismissed) {
    const struct {
        int framesOnScreen;  // of 0.25 s
        // At 0.25 s a frame, 24 frames are 6 s and 8 frames are 2 s. The expected lists hold only
        // while kRewardSeconds is above 2 and no more than 6, so changing it may mean changing
        // these counts.
        std::vector<std::string> events;
    } cases[] = {
        {24, {"loaded", "opening", "started", "rewarded", "closed"}},
        {8, {"loaded", "opening", "started", "closed"}},  // closed before the countdown ran out
    };
    RewardedVideo& video = net->SharedRewardedVideo();
    // Recorded once, outside the loop, because both cases reuse the one shared video and its
    // subscriptions stay.
    Record(video);
    for (const auto& c : cases) {
        events.clear();
        video.Load(AdRequest{}, kUnit);
        Frames(4);
        video.Show();
        Frames(2);
        EXPECT_DOUBLE_EQ(net->Screen().rewardCountdown, LocalAdNetwork::kRewardSeconds - 0.5);
        // Two frames have already run for the countdown check, so only the rest are left to run.
        Frames(c.framesOnScreen - 2);
        EXPECT_EQ(net->Screen().rewardEarned, c.framesOnScreen * 0.25 >= LocalAdNetwork::kRewardSeconds);
        net->Close();
        Frames(1);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(AdNetworkTest, TheSharedVideoAnswersEveryLoadWhileAnInterstitialAnswersOnlyItsLatest) {
    RewardedVideo& video = net->SharedRewardedVideo();
    Record(video);
    video.Load(AdRequest{}, kUnit);
    Frames(2);
    // Asked for 0.5 s after the first load. The four frames that follow bring the total to 1.5 s,
    // enough for both answers to arrive.
    video.Load(AdRequest{}, kUnit);
    Frames(4);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "loaded"}));

    events.clear();
    auto ad = net->CreateInterstitial(kUnit);
    Record(*ad);
    ad->Load(AdRequest{});
    Frames(2);
    // Replaces the load already under way, so a single "loaded" follows, though both calls count
    // as requests.
    ad->Load(AdRequest{});
    Frames(4);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_EQ(net->CountsOf(AdFormat::Interstitial).requests, 2);
    EXPECT_EQ(net->CountsOf(AdFormat::Rewarded).requests, 2);
}

TEST_F(AdNetworkTest, ADestroyedAdRaisesNothingAndLeavesTheScreen) {
    auto shown = LoadedInterstitial();
    auto pending = net->CreateInterstitial(kUnit);
    Record(*pending);
    pending->Load(AdRequest{});
    // Destroy drops the pending load while the object itself lives on. This ad is created after
    // LoadedInterstitial, whose four frames would otherwise have let it load.
    pending->Destroy();
    shown->Show();
    Frames(1);
    shown.reset();  // the handle goes with its ad
    // Checked before another frame runs: destroying the ad clears the screen at once and raises no
    // "closed".
    EXPECT_EQ(net->Screen().fullScreen, FullScreenAd::None);
    Frames(8);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});

    auto banner = net->CreateBannerView(kUnit, AdSize::FullBanner(), AdPosition::Bottom);
    Record(*banner);
    banner->Load(AdRequest{});
    banner->Show();
    EXPECT_TRUE(net->Screen().banner);
    EXPECT_FALSE(net->Screen().bannerLoaded);  // an empty strip until the ad arrives
    Frames(4);
    EXPECT_TRUE(net->Screen().bannerLoaded);
    EXPECT_EQ(net->Screen().bannerSize, AdSize::FullBanner());
    // Counts banners that exist, not those on screen: it falls to 0 through Destroy, while Hide
    // only takes the banner off the screen.
    EXPECT_EQ(net->LiveBanners(), 1);
    banner->Hide();
    EXPECT_FALSE(net->Screen().banner);
    banner->Destroy();
    EXPECT_EQ(net->LiveBanners(), 0);
}

TEST_F(AdNetworkTest, AHandlerMayDestroyTheAdThatRaisedTheEvent) {
    std::unique_ptr<InterstitialAd> ad = LoadedInterstitial();
    int later = 0;
    // The ad is captured by reference so that the handler can destroy it in the middle of
    // delivery. The handler subscribed after it must then be skipped, which later staying 0
    // proves.
    ad->Subscribe(AdEvent::Closed, [&ad](AdObject&, const AdEventArgs&) { ad.reset(); });
    ad->Subscribe(AdEvent::Closed, [&later](AdObject&, const AdEventArgs&) { ++later; });
    ad->Show();
    Frames(1);
    net->Close();
    Frames(1);
    EXPECT_FALSE(ad);
    EXPECT_EQ(later, 0);
}

TEST_F(AdNetworkTest, TappingAnAdLeavesTheAppFromTheAdOnTop) {
    auto banner = net->CreateBannerView(kUnit, AdSize::FullBanner(), AdPosition::Bottom);
    std::vector<std::string> bannerEvents;
    // The banner gets a list of its own, since LoadedInterstitial empties the shared one and the
    // texts there don't say which ad raised them.
    banner->Subscribe(AdEvent::LeftApplication, [&](AdObject&, const AdEventArgs&) { bannerEvents.push_back("left"); });
    banner->Show();
    auto ad = LoadedInterstitial();
    ad->Show();
    net->Click();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "leaving the application"}));
    EXPECT_TRUE(bannerEvents.empty());
    net->Close();
    // No frame runs between the close and this tap, so closing uncovers the banner at once. The
    // banner was never loaded; being shown is enough to take the tap.
    net->Click();
    Frames(1);
    EXPECT_EQ(bannerEvents, std::vector<std::string>{"left"});
}

TEST_F(AdNetworkTest, AnAdObjectThatOutlivesItsNetworkDoesNothing) {
    auto ad = net->CreateInterstitial(kUnit);
    ad->Load(AdRequest{});
    // Takes the network along while a load is pending, leaving net and counter dangling. The calls
    // below, and the ad's destructor, have to cope without a network.
    world.reset();
    ad->Load(AdRequest{});
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    ad.reset();
}

TEST(AdUnitIds, HaveThePublisherAndUnitForm) {
    EXPECT_TRUE(AdNetwork::ValidAdUnitId("ca-app-pub-0000000000000000/1000000001"));
    // Each entry breaks the form in one place: nothing at all, no unit part, 15 publisher digits,
    // a letter in the unit, a dash for the slash, another prefix, 11 unit digits.
    for (const char* bad : {"", "ca-app-pub-0000000000000000", "ca-app-pub-000000000000000/1000000001",
                            "ca-app-pub-0000000000000000/100000000x", "ca-app-pub-0000000000000000-1000000001",
                            "xx-app-pub-0000000000000000/1000000001", "ca-app-pub-0000000000000000/10000000011"})
        EXPECT_FALSE(AdNetwork::ValidAdUnitId(bad)) << bad;
}

}  // namespace

namespace {

// The house interstitials tell the player true things: five-cell pieces join in at level 3.
TEST_F(AdNetworkTest, TheHouseInterstitialsSayWhenFiveCellPiecesComeIn) {
    bool toldFiveCell = false;
    // The text differs from one ad to the next, so several are shown; at least one of the four has
    // to mention the five-cell pieces.
    for (int i = 0; i < 4; ++i) {
        auto ad = LoadedInterstitial();
        ad->Show();
        Frames(1);
        const std::string words = net->Screen().fullScreenText;
        EXPECT_EQ(words.find("level 4"), std::string::npos) << words;
        if (words.find("Five-cell") != std::string::npos) {
            EXPECT_NE(words.find("level 3"), std::string::npos) << words;
            toldFiveCell = true;
        }
        net->Close();
        Frames(1);
    }
    EXPECT_TRUE(toldFiveCell);
}

// The rewarded house ad that tells how the walk goes asks the window for the walk animation; the
// others keep the app's picture.
TEST_F(AdNetworkTest, TheWalkVideoAsksForTheWalkAnimation) {
    RewardedVideo& video = net->SharedRewardedVideo();
    bool sawWalk = false, sawOther = false;
    // Two showings must cover both kinds, so consecutive videos have to differ.
    for (int i = 0; i < 2; ++i) {
        video.Load(AdRequest{}, kUnit);
        Frames(4);
        video.Show();
        Frames(1);
        const AdScreen s = net->Screen();
        // Matched by the whole text, so rewording that ad means changing this line too.
        const bool walk = s.fullScreenText == "How to walk a cell around a piece";
        EXPECT_EQ(s.fullScreenPicture, walk ? AdPicture::CellWalk : AdPicture::AppIcon) << s.fullScreenText;
        (walk ? sawWalk : sawOther) = true;
        net->Close();
        Frames(1);
    }
    EXPECT_TRUE(sawWalk);
    EXPECT_TRUE(sawOther);
}

}  // namespace
