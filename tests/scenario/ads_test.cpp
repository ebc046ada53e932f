// Ads in the real game, driven by input scripts: the facade offline and online, one banner view at
// a time across scene loads, the interstitial's interval and loading, the rewarded video's states,
// and the settings file that names the ad units.
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Scenario.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "support/UniqueSuffix.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdsControl.h"
#include "game/ads/BannerControl.h"
#include "game/ads/InterstitialVideoControl.h"
#include "game/ads/RewardedVideoControl.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/ScoreManager.h"

namespace {

// Frames of 0.1 s: the ads' waits are seconds long.
headless::Options MenuAt10Fps() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    o.fps = 10;
    return o;
}

// A session that starts in the menu, with readers for the ads part of the dump and for the log.
// Ten frames make one second, so the frame counts in the tests read as tenths of a second:
// Run(302) is 30.2 s.
struct AdsRun {
    std::unique_ptr<app::HeadlessSession> s;

    // The interstitial's interval is the scene's three minutes; these tests time it at 30 s,
    // except where they say otherwise (-1 keeps the scene's).
    explicit AdsRun(const std::string& script = "0 network on\n", headless::Options o = MenuAt10Fps(), int interval = 30)
        : s(scenario::Start(script, std::move(o))) {
        // Written after the session is built and before its first frame, so the wait runs with the
        // new value from the start. An interval of -1 fails the test and leaves the scene's 180 in
        // place.
        if (game::InterstitialVideoControl* i = game::InterstitialVideoControl::instance.get(); i && interval >= 0)
            i->adShowDuration = interval;
    }
    eng::World& w() { return s->world(); }
    void Run(long frames) { s->Run(frames); }
    // Script lines applied at the start of the next frame.
    void Next(const std::string& lines) {
        // Each line gets the number of frames run so far, which is the index of the next frame as
        // counting starts at 0. After Run(15), "call A\ncall B" becomes "15 call A\n15 call B\n",
        // and both take effect in the frame that the following Run begins with.
        std::string script;
        std::size_t start = 0;
        while (start < lines.size()) {
            const std::size_t end = lines.find('\n', start);
            // For a last line without a newline `end` is npos; the count is then huge and substr
            // cuts it to the rest of the text. With a final newline `start` lands on size(), so no
            // empty line is added.
            script += std::to_string(w().FramesRun()) + " " + lines.substr(start, end - start) + "\n";
            start = end == std::string::npos ? lines.size() : end + 1;
        }
        s->Add(script);
    }
    // Returned by value, so a result is a snapshot that later frames don't change. Tests must
    // fetch it again after a Run, and the pause test relies on its old copy staying as it was.
    nlohmann::json Ads() { return s->Dump()["ads"]; }
    // Counts whole lines equal to `line`, from the start of the run: counts add up over scene
    // loads and are not reset by a Run. A line with more text before or after doesn't match.
    int Logged(const std::string& line) {
        const auto& lines = w().log().Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    eng::LocalAdNetwork& Network() { return *w().Service<eng::LocalAdNetwork>(); }
};

TEST(Facade, DoesNothingOfflineAndForwardsOnline) {
    AdsRun r("0 network off\n");
    r.Run(15);
    auto ads = r.Ads();
    EXPECT_EQ(ads["banner"]["requests"], 0);  // the menu's banner request went nowhere
    EXPECT_EQ(ads["facade"]["IsRewardedVideoClosed"], true);  // the background load failed offline
    r.Next("call AdsControl.ShowBanner\ncall AdsControl.ShowInterstitial\ncall AdsControl.ShowRewarded");
    r.Run(1);
    ads = r.Ads();
    EXPECT_EQ(ads["banner"]["live"], 0);
    EXPECT_EQ(ads["rewarded"]["isShowVideoWhenLoad"], false);
    EXPECT_EQ(ads["facade"]["IsRewardedVideoClosed"], true);  // an ask that went nowhere clears nothing

    // The banner's count of 1 shows that the two earlier asks, the menu's and the scripted one,
    // were not counted as requests. One frame is too short for a load to end, so the rewarded show
    // is left pending, and the ask that got through has cleared the closed flag set by the failed
    // load.
    r.Next("network on\ncall AdsControl.ShowBanner\ncall AdsControl.ShowRewarded");
    r.Run(1);
    ads = r.Ads();
    EXPECT_EQ(ads["banner"], (nlohmann::json{{"live", 1}, {"requests", 1}, {"shown", true}}));
    EXPECT_EQ(ads["rewarded"]["isShowVideoWhenLoad"], true);
    EXPECT_EQ(ads["facade"], (nlohmann::json{{"IsRewarded", false}, {"IsRewardedVideoClosed", false}}));

    // Offline the banner cannot be removed through the facade either: it stays on screen.
    r.Next("network off\ncall AdsControl.RemoveBanner");
    r.Run(1);
    EXPECT_EQ(r.Ads()["banner"]["live"], 1);
    EXPECT_EQ(r.Ads()["banner"]["shown"], true);
}

TEST(Banner, OneViewAtATimeAndTheMenuLoadedAgainMakesNoSecondAdObject) {
    AdsRun r;
    r.Run(15);
    auto* banner = game::BannerControl::instance.get();
    auto* interstitial = game::InterstitialVideoControl::instance.get();
    auto* rewarded = game::RewardedVideoControl::instance.get();
    auto* facade = game::AdsControl::Instance(r.w());
    ASSERT_NE(banner, nullptr);
    // The banner control and the facade share one entity, so whatever keeps or destroys that
    // entity decides for both.
    EXPECT_EQ(&banner->entity(), &facade->entity());
    EXPECT_EQ(r.Logged("HandleAdLoaded event received"), 1);

    r.Next("click PlayButton");
    r.Run(15);
    ASSERT_EQ(r.w().SceneName(), "Game");
    // The new scene makes a request of its own, the second after the menu's, yet `live` stays at
    // 1: the earlier view is replaced and not stacked under the new one. Going back to the menu
    // makes it three requests, still with one view.
    EXPECT_EQ(r.Ads()["banner"], (nlohmann::json{{"live", 1}, {"requests", 2}, {"shown", true}}));
    r.Next("call GameController.HomeButton");
    r.Run(15);
    ASSERT_EQ(r.w().SceneName(), "Menu");
    EXPECT_EQ(r.Ads()["banner"], (nlohmann::json{{"live", 1}, {"requests", 3}, {"shown", true}}));
    EXPECT_EQ(r.Logged("HandleAdLoaded event received"), 3);

    int adObjects = 0;
    // Going back to the menu loads a scene that has ad objects of its own. Entities that are no
    // longer alive are left out of the count, so one that is destroyed but still listed does no
    // harm.
    for (const eng::Entity* e : r.w().entities()) adObjects += e->alive() && e->name() == "Ads";
    EXPECT_EQ(adObjects, 1);
    EXPECT_EQ(r.w().FindComponents<game::AdsControl>().size(), 1u);
    // One object left is not enough: it must be the first one. The addresses were taken before the
    // two scene loads, so a control that had been replaced by its newer copy would show here.
    EXPECT_EQ(game::BannerControl::instance.get(), banner);
    EXPECT_EQ(game::InterstitialVideoControl::instance.get(), interstitial);
    EXPECT_EQ(game::RewardedVideoControl::instance.get(), rewarded);
    EXPECT_EQ(game::AdsControl::Instance(r.w()), facade);

    // The second call finds no view to remove and must change nothing: `live` stops at 0, and
    // removing makes no request. A later LoadBanner starts again from there with request 4.
    r.Next("call BannerControl.RemoveBanner\ncall BannerControl.RemoveBanner");
    r.Run(1);
    EXPECT_EQ(r.Ads()["banner"], (nlohmann::json{{"live", 0}, {"requests", 3}, {"shown", false}}));
    r.Next("call BannerControl.LoadBanner");
    r.Run(1);
    EXPECT_EQ(r.Ads()["banner"], (nlohmann::json{{"live", 1}, {"requests", 4}, {"shown", true}}));
}

TEST(Banner, AFailedLoadIsLoggedAndNotRetried) {
    AdsRun r("0 network on\n0 ad fail on\n");
    r.Run(100);
    EXPECT_EQ(r.Logged("HandleFailedToReceiveAd event received with message: no ad to serve (loads are set to fail)"), 1);
    // `live` and `shown` tell about the view and not about its content, so both stay set though
    // the one load failed. A retry within these ten seconds would raise `requests` to 2.
    EXPECT_EQ(r.Ads()["banner"], (nlohmann::json{{"live", 1}, {"requests", 1}, {"shown", true}}));
}

TEST(Interstitial, AsksBeforeTheIntervalOfGameTimeAreDroppedSilently) {
    AdsRun r;
    r.Run(100);
    EXPECT_EQ(r.Ads()["interstitial"]["isAdLoaded"], true);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], false);
    r.Next("call AdsControl.ShowInterstitial\ncall AdsControl.ShowInterstitial");
    r.Run(199);  // 29.9 s since the start
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], false);
    EXPECT_EQ(r.Ads()["interstitial"]["shows"], 0);
    // An ask before the interval has passed logs neither line. The "not ready yet" line belongs to
    // another case, an ask after the interval when no ad is loaded, which the next test brings
    // about.
    EXPECT_EQ(r.Logged("Interstitial video ad is not ready yet"), 0);
    EXPECT_EQ(r.Logged("Reklam gösteriliyor.."), 0);
    r.Run(3);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
    EXPECT_EQ(r.Ads()["interstitial"]["requests"], 1);  // loaded at once: one request
}

TEST(Interstitial, TwoAsksWhileArmedAndACloseThatStartsBothRoutinesOver) {
    AdsRun r;
    r.Run(302);
    r.Next("call AdsControl.ShowInterstitial\ncall AdsControl.ShowInterstitial");
    r.Run(1);
    // The first show uses the interstitial up, so the second ask hears that none is loaded.
    EXPECT_EQ(r.Logged("Reklam gösteriliyor.."), 1);
    EXPECT_EQ(r.Logged("Interstitial video ad is not ready yet"), 1);
    auto ads = r.Ads();
    EXPECT_EQ(ads["interstitial"]["shows"], 1);
    EXPECT_EQ(ads["onScreen"], "interstitial");
    // Frames go on being run under the ad while game time does not move. Waits measured in game
    // time therefore don't advance during an ad, however many frames pass.
    const double time = r.s->Dump()["time"];
    r.Run(50);
    EXPECT_EQ(r.s->Dump()["time"], time);  // covered by the ad, the game stands still
    EXPECT_EQ(r.Logged("HandleInterstitialOpened event received"), 1);

    r.Next("ad close");
    r.Run(1);
    ads = r.Ads();
    EXPECT_EQ(ads["onScreen"], nullptr);
    EXPECT_EQ(r.Logged("HandleInterstitialClosed event received"), 1);
    // The close clears both flags, and they come back separately: loaded after about a second,
    // when the new request ends, and ready after the full interval.
    EXPECT_EQ(ads["interstitial"]["isAdLoaded"], false);
    EXPECT_EQ(ads["interstitial"]["isReadyToShow"], false);
    EXPECT_EQ(ads["interstitial"]["requests"], 2);  // a new one asked for at once
    r.Run(12);
    EXPECT_EQ(r.Ads()["interstitial"]["isAdLoaded"], true);
    // 1 + 12 + 280 = 293 frames since the close, just short of 30 s; the ten after them pass it.
    // An interval counted from the time the ad was shown would not fit, as game time stood still
    // until the close.
    r.Run(280);  // 29.3 s after the close
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], false);
    r.Run(10);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
}

TEST(Interstitial, AnIntervalOfZeroIsReadyOneSecondAfterTheStart) {
    AdsRun r;
    // Replaces the 30 set by the constructor, before any frame has run. Even with 0 the flag is
    // still down after ten frames and comes up with the eleventh, so the wait has a floor of about
    // a second.
    game::InterstitialVideoControl::instance->adShowDuration = 0;
    r.Run(10);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], false);
    r.Run(1);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
}

TEST(Pause, FreezesTheIntervalAndEveryRetry) {
    AdsRun r("0 network on\n0 ad fail on\n0 click PlayButton\n");
    r.Run(100);  // 10 s of play in the game
    ASSERT_EQ(r.w().SceneName(), "Game");
    EXPECT_EQ(r.Logged("HandleInterstitialFailedToLoad event received with message: no ad to serve (loads are set to fail)"), 2);
    r.Next("call GameController.TogglePause");
    r.Run(1);
    ASSERT_EQ(r.w().TimeScale(), 0.0f);
    const auto before = r.Ads();
    // Thirty seconds' worth of frames at time scale 0, as long as the whole interval and six times
    // the rewarded video's retry wait. A wait that counted frames or real time would arm the
    // interstitial or raise a request count here.
    r.Run(300);
    auto ads = r.Ads();
    EXPECT_EQ(ads["interstitial"]["requests"], before["interstitial"]["requests"]);
    EXPECT_EQ(ads["rewarded"]["requests"], before["rewarded"]["requests"]);
    EXPECT_EQ(ads["interstitial"]["isReadyToShow"], false);
    r.Next("call GameController.TogglePause");
    r.Run(190);  // 29.0 s of game time
    ads = r.Ads();
    EXPECT_GT(ads["interstitial"]["requests"], before["interstitial"]["requests"]);
    EXPECT_GT(ads["rewarded"]["requests"], before["rewarded"]["requests"]);
    EXPECT_EQ(ads["interstitial"]["isReadyToShow"], false);
    // 10 s before the pause, 19 s after it and these 1.5 s make 30.5 s. Loads are still set to
    // fail, so `isReadyToShow` says that the interval has passed and nothing about an ad being
    // loaded; that is what `isAdLoaded` is for.
    r.Run(15);
    EXPECT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
}

TEST(Rewarded, LoadingAsksEveryFiveSecondsUntilAVideoHasLoaded) {
    AdsRun r("0 network on\n0 ad fail on\n");
    r.Run(105);
    auto ads = r.Ads();
    EXPECT_EQ(ads["rewarded"]["requests"], 3);  // at 0, 5 and 10 s
    EXPECT_EQ(ads["rewarded"]["isAdLoaded"], false);
    EXPECT_EQ(ads["facade"], (nlohmann::json{{"IsRewarded", false}, {"IsRewardedVideoClosed", true}}));
    // This is the line logged when a rewarded video has loaded: 0 while loads fail, 1 after the
    // first that succeeds.
    EXPECT_EQ(r.Logged("Test 1"), 0);
    // Switched at 10.5 s, with the request made at 10 s still under way. That request then
    // succeeds although it was made while loads were set to fail, so the switch counts when a load
    // ends and not when it is asked for.
    r.Next("ad fail off");
    r.Run(60);
    EXPECT_EQ(r.Ads()["rewarded"]["isAdLoaded"], true);
    EXPECT_EQ(r.Logged("Test 1"), 1);
    // A loop that was still going would have asked at 15, 20 and 25 s, and the count would be 6 by
    // now.
    r.Run(100);
    // The request in flight when the switch went off was the one that loaded; the loop ended.
    EXPECT_EQ(r.Ads()["rewarded"]["requests"], 3);
}

TEST(Rewarded, AShowWithNoVideoLoadedWaitsForTheOneLoadItAsksFor) {
    AdsRun r("0 network on\n0 ad fail on\n");
    r.Run(20);
    r.Next("call AdsControl.ShowRewarded");
    r.Run(1);
    EXPECT_EQ(r.Ads()["rewarded"]["isShowVideoWhenLoad"], true);
    // One request at the start and one from this ask. The ask also ends the five-second loop: had
    // that gone on, its turns at 5 and 10 s would bring the count to 4 by the check below.
    EXPECT_EQ(r.Ads()["rewarded"]["requests"], 2);
    // Its load fails: the show stays pending and nothing asks again, also after many seconds.
    r.Run(100);
    auto ads = r.Ads();
    EXPECT_EQ(ads["rewarded"]["requests"], 2);
    EXPECT_EQ(ads["rewarded"]["isShowVideoWhenLoad"], true);
    // The failed load reports the video as closed to the facade, while the control itself keeps
    // the show pending. The two are separate states, and a closed flag doesn't mean that nothing
    // will play later.
    EXPECT_EQ(ads["facade"], (nlohmann::json{{"IsRewarded", false}, {"IsRewardedVideoClosed", true}}));
    // Asked again: one more request, and this one loads and is shown at once.
    r.Next("ad fail off\ncall AdsControl.ShowRewarded");
    r.Run(1);
    EXPECT_EQ(r.Ads()["rewarded"]["requests"], 3);
    EXPECT_EQ(r.Ads()["onScreen"], nullptr);
    r.Run(11);
    ads = r.Ads();
    EXPECT_EQ(ads["onScreen"], "rewarded");
    // The flag stays up while the video is on screen; it is down once the video has been closed,
    // as the next test checks.
    EXPECT_EQ(ads["rewarded"]["isAdLoaded"], true);
    EXPECT_EQ(ads["rewarded"]["isShowVideoWhenLoad"], false);
    EXPECT_EQ(ads["rewarded"]["shows"], 1);
    const auto& log = r.w().log().Lines();
    // Gives the index of the first such line, or the log's size if there is none. A missing line
    // would therefore have the highest index: the chain of comparisons below fails for it, and the
    // last one makes sure that "Reward Video Started" was logged at all.
    const auto at = [&log](const char* line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("Test 1"), at("Reward Video Opened"));
    EXPECT_LT(at("Reward Video Opened"), at("Reward Video Started"));
    EXPECT_LT(at("Reward Video Started"), static_cast<long>(log.size()));
}

TEST(Rewarded, EveryEndOfAVideoStartsLoadingOverAndReportsToTheFacade) {
    // Requests after the first: earning the reward makes one, leaving for the advertiser makes one
    // and the close makes one. Watched to the end is reward plus close, 2; closed early is the
    // close alone, 1; left is click plus close, 2. Sixty frames are 6 s, past the 5 s needed for
    // the reward, and twenty are 2 s, short of it.
    const struct {
        const char* name;
        long framesWatched;
        bool leaves;
        bool rewarded;
        int requestsAfter;  // restarts: each one asks at once
    } cases[] = {
        {"watched to the end", 60, false, true, 2},
        {"closed early", 20, false, false, 1},
        {"left for the advertiser", 20, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRun r;
        r.Run(20);
        ASSERT_EQ(r.Ads()["rewarded"]["isAdLoaded"], true);
        r.Next("call AdsControl.ShowRewarded");
        r.Run(c.framesWatched);
        auto ads = r.Ads();
        EXPECT_EQ(ads["onScreen"], "rewarded");
        EXPECT_EQ(ads["rewarded"]["shows"], 1);
        // In the watched case the reward has already been earned at this point and has made its
        // request with the video still on screen. Taking it off leaves the one request from the
        // start in all three cases.
        const long requests = ads["rewarded"]["requests"].get<long>() - (c.rewarded ? 1 : 0);
        EXPECT_EQ(requests, 1);
        // Goes straight to the network between two frames, so it comes before the scripted close,
        // which is applied when the next frame starts.
        if (c.leaves) r.Network().Click();
        r.Next("ad close");
        r.Run(1);
        ads = r.Ads();
        EXPECT_EQ(ads["onScreen"], nullptr);
        EXPECT_EQ(ads["rewarded"]["requests"], 1 + c.requestsAfter);
        EXPECT_EQ(ads["rewarded"]["isAdLoaded"], false);
        EXPECT_EQ(ads["facade"], (nlohmann::json{{"IsRewarded", c.rewarded}, {"IsRewardedVideoClosed", true}}));
        EXPECT_EQ(r.Logged("Reward Video Opened"), 1);
        EXPECT_EQ(r.Logged("Reward Video Started"), 1);
        // The next video's outcome starts from nothing.
        r.Run(20);
        r.Next("call AdsControl.ShowRewarded");
        r.Run(1);
        EXPECT_EQ(r.Ads()["facade"], (nlohmann::json{{"IsRewarded", false}, {"IsRewardedVideoClosed", false}}));
    }
}

TEST(Rewarded, AShowPendingUntilTheVideoLoadsPlaysOverTheEndedGame) {
    AdsRun r("0 network on\n0 ad fail on\n0 click PlayButton\n");
    r.Run(20);
    const eng::Ref<game::GameController> first = scenario::Controller(r.w());
    ASSERT_TRUE(first);
    r.Next("ad fail off\ncall GameController.RestartReward");
    r.Run(3);
    ASSERT_EQ(r.w().SceneName(), "Game");
    EXPECT_TRUE(first);  // no new game before a video was watched
    EXPECT_EQ(r.Ads()["rewarded"]["isShowVideoWhenLoad"], true);
    r.Run(10);
    EXPECT_EQ(r.Ads()["onScreen"], "rewarded");
    EXPECT_EQ(r.Ads()["rewarded"]["isShowVideoWhenLoad"], false);
}

TEST(Rewarded, NoInterstitialFollowsARewardedVideo) {
    AdsRun r("0 network on\n0 click PlayButton\n");
    r.Run(305);
    ASSERT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
    r.Next("call GameController.RestartReward");
    r.Run(60);
    ASSERT_EQ(r.Ads()["onScreen"], "rewarded");
    r.Next("ad close");
    r.Run(5);  // the new game has started and asked for two interstitials
    ASSERT_NE(scenario::Controller(r.w()), nullptr);
    const auto ads = r.Ads();
    EXPECT_EQ(ads["onScreen"], nullptr);
    EXPECT_EQ(ads["interstitial"]["shows"], 0);
    // Ready before the video and not ready after it, though no interstitial was shown: the video
    // starts that wait over as well. The new game's two asks then fall before the interval and are
    // dropped without a log line.
    EXPECT_EQ(ads["interstitial"]["isReadyToShow"], false);
    EXPECT_EQ(ads["facade"], (nlohmann::json{{"IsRewarded", true}, {"IsRewardedVideoClosed", true}}));
    EXPECT_EQ(r.Logged("Reklam gösteriliyor.."), 0);
}

TEST(Interstitial, TheScenesShowOneEachThreeMinutesAndNoneAsTheRunsFirstGameStarts) {
    AdsRun r("0 network on\n", MenuAt10Fps(), -1);
    ASSERT_EQ(game::InterstitialVideoControl::instance->adShowDuration, 180);
    // Three minutes and more on the menu: the interval has passed, yet the first game starts
    // without an ad.
    r.Run(1850);
    ASSERT_EQ(r.Ads()["interstitial"]["isReadyToShow"], true);
    r.Next("click PlayButton");
    r.Run(5);
    ASSERT_EQ(r.w().SceneName(), "Game");
    EXPECT_EQ(r.Ads()["interstitial"]["shows"], 0);
    EXPECT_EQ(r.Ads()["onScreen"], nullptr);
    // Going home after it is between games: the ad shows.
    r.Run(50);
    r.Next("call GameController.HomeButton");
    r.Run(2);
    EXPECT_EQ(r.Ads()["onScreen"], "interstitial");
    r.Next("ad close");
    r.Run(2);
    // The next ones wait for three minutes of game time after that close.
    r.Next("click PlayButton");
    // At the restart 170.2 s have passed since the close, short of 180, so the count stays at the
    // one shown on the way home. The 110 frames further down bring it to 181.7 s, and the same
    // restart then shows the second.
    r.Run(1700);
    r.Next("call GameController.Restart");
    r.Run(5);
    EXPECT_EQ(r.Ads()["interstitial"]["shows"], 1);
    r.Run(110);
    r.Next("call GameController.Restart");
    r.Run(3);
    EXPECT_EQ(r.Ads()["interstitial"]["shows"], 2);
    EXPECT_EQ(r.Ads()["onScreen"], "interstitial");
}

// A game with a score, a level and a pace of its own, ended, its panel up; the panel's video button.
struct EndedGame : AdsRun {
    game::GameController::Carry before;
    eng::Ref<game::GameController> ended;
    explicit EndedGame(const char* network = "on", int level = 0)
        : AdsRun(std::string("0 network ") + network + "\n0 click PlayButton\n") {
        Run(20);
        game::GameController* gc = scenario::Controller(w());
        game::ScoreManager* sm = gc->scoreManager();
        sm->ScoreLines(4);  // 1200, and level 2
        gc->dropIntervalModded = game::GameController::DropIntervalForLevel(sm->level);
        sm->ScoreLines(1);
        if (level) sm->level = level;
        before = gc->Carried();
        ended = gc;
        gc->GameOver();
        Run(100);  // the panel comes after a second and a half
        Next("call GameController.RestartReward");
        Run(2);
    }
    game::GameController* gc() { return scenario::Controller(w()); }
    bool Told(const std::string& part) {
        game::GameController* c = gc();
        return c && c->rewardText && c->rewardText->entity().activeSelf() && c->rewardText->text.find(part) != std::string::npos;
    }
    // The ended game's panel, with its three choices and the line under them.
    void ExpectThePanelWithItsChoices(const std::string& note) {
        ASSERT_TRUE(ended);
        EXPECT_EQ(gc(), ended.get());
        EXPECT_TRUE(ended->gameOverPanel->ActiveInHierarchy());
        for (const char* b : {"AgainButton", "AgainVideoButton", "OverHomeButton"}) {
            eng::Entity* e = w().FindByName(b);
            EXPECT_TRUE(e && e->ActiveInHierarchy()) << b;
        }
        ASSERT_TRUE(ended->overNote);
        EXPECT_TRUE(ended->overNote->entity().activeSelf());
        EXPECT_NE(ended->overNote->text.find(note), std::string::npos) << ended->overNote->text;
        EXPECT_EQ(ended->scoreManager()->score(), before.score);
    }
};

TEST(Rewarded, AVideoWatchedToItsEndLetsTheNewGameCarryOnTheEndedOnesScoreLevelLinesAndPace) {
    EndedGame r;
    ASSERT_EQ(r.before.score, 1200 + 40 * 2);
    ASSERT_EQ(r.before.level, 2);
    ASSERT_EQ(r.Ads()["onScreen"], "rewarded");
    r.Run(60);  // the reward is earned after 5 s on screen
    r.Next("ad close");
    r.Run(3);
    game::GameController* gc = r.gc();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->scoreManager()->score(), r.before.score);
    EXPECT_EQ(gc->scoreManager()->level, r.before.level);
    EXPECT_EQ(gc->scoreManager()->lines(), r.before.lines);
    EXPECT_FLOAT_EQ(gc->dropIntervalModded, r.before.dropIntervalModded);
    // The score, level, lines and pace are carried over but the landed cells are not: all 300
    // places, 10 columns by 30 rows, must be empty.
    int cells = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 30; ++y) cells += gc->board()->At(x, y) != nullptr;
    EXPECT_EQ(cells, 0);
    EXPECT_TRUE(r.Told("Score kept: 1280"));
    EXPECT_EQ(gc->scoreManager()->scoreText->text, "01280");
    // The note goes after a few seconds; the score stays.
    r.Run(40);
    EXPECT_FALSE(r.gc()->rewardText->entity().activeSelf());
    EXPECT_EQ(r.gc()->scoreManager()->score(), 1280);
}

// The new game's waiting pieces are drawn for the level it carries on: at level 4 only the
// five-cell kinds, the L and the I9 come (level 1 deals I, O, T, L and J).
TEST(Rewarded, TheQueueOfTheGameThatCarriesOnIsDrawnForItsLevel) {
    EndedGame r("on", 4);
    r.Run(60);
    r.Next("ad close");
    r.Run(3);
    game::GameController* gc = r.gc();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(gc, r.ended.get());
    ASSERT_EQ(gc->scoreManager()->level, 4);
    const std::set<std::string> levelFour = {"ShapeL(Clone)", "ShapeF(Clone)", "ShapeU(Clone)", "ShapeY(Clone)",
                                             "ShapeW(Clone)", "ShapeRRRR(Clone)", "ShapeI9(Clone)"};
    const auto& queue = gc->spawner()->queue();
    ASSERT_EQ(queue.size(), 3u);
    for (const auto& q : queue) {
        ASSERT_TRUE(q);
        EXPECT_TRUE(levelFour.count(q->entity().name())) << q->entity().name();
    }
    // Only the three waiting pieces were made again: nothing else of them is left about.
    int queued = 0;
    for (eng::Entity* e : r.w().entities())
        if (e->alive() && !e->isTemplate() && !e->parent() && e->GetComponent<game::Shape>() && e->name() != "GhostShape") ++queued;
    EXPECT_EQ(queued, 3 + 1);  // the queue and the active piece
}

TEST(Rewarded, AVideoClosedEarlyLeavesTheEndedGameOnItsPanelAndSaysSo) {
    EndedGame r;
    ASSERT_EQ(r.Ads()["onScreen"], "rewarded");
    r.Run(20);
    r.Next("ad close");
    r.Run(3);
    r.ExpectThePanelWithItsChoices("no reward");
    EXPECT_EQ(r.Logged("reward: none, the video was not watched to its end"), 1);
    // Play again from there is a plain new game; a video for the menu grants nothing to a later one.
    r.Next("click AgainButton");
    r.Run(5);
    ASSERT_NE(r.gc(), nullptr);
    EXPECT_NE(r.gc(), r.ended.get());
    EXPECT_EQ(r.gc()->scoreManager()->score(), 0);
    EXPECT_EQ(r.gc()->scoreManager()->level, 1);
    EXPECT_FLOAT_EQ(r.gc()->dropIntervalModded, r.gc()->dropInterval);
    r.Next("call GameController.HomeButtonReward");
    r.Run(80);
    r.Next("ad close");
    r.Run(3);
    r.Next("click PlayButton");
    r.Run(5);
    EXPECT_EQ(r.gc()->scoreManager()->score(), 0);
    EXPECT_EQ(r.Logged("reward: none, the video was not watched to its end"), 1);
}

TEST(Rewarded, OfflineKeepYourScoreSaysNoVideoCanBeShownAndKeepsThePanel) {
    EndedGame r("off");
    EXPECT_EQ(r.Ads()["onScreen"], nullptr);
    r.Run(60);
    r.ExpectThePanelWithItsChoices("no video can be shown now");
    EXPECT_EQ(r.Logged("reward: no video can be shown now"), 1);
}

// ---- the settings file ---------------------------------------------------------------------------

struct SettingsFile : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cf_settings_" + test::UniqueSuffix());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path Write(const std::string& text) {
        std::ofstream(dir / "settings.json") << text;
        return dir / "settings.json";
    }
};

TEST_F(SettingsFile, ABadFileNamesThePlaceAndWhatIsWrong) {
    // Two valid units shared by the cases below, with no comma at the end: a case adds its own
    // third entry or leaves it out, so that the fault it is about is the one reported.
    const std::string units = R"("banner": "ca-app-pub-0000000000000000/1000000001",
        "interstitial": "ca-app-pub-0000000000000000/1000000002")";
    // `message` is looked for as a part of the error text, so what comes before it, such as the
    // folder, doesn't matter. An exception of another type than DataError is not caught here and
    // fails the test.
    const struct {
        std::string text, message;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "settings.json: expected an object"},
        {R"({"adUnits": {)" + units + R"(, "rewarded": "x"}, "packageId": "com.a.b"})",
         "settings.json: adUnits.rewarded: 'x' is not an ad unit id"},
        {R"({"adUnits": {)" + units + R"(}, "packageId": "com.a.b"})", "settings.json: adUnits.rewarded: missing"},
        {R"({"adUnits": {)" + units + R"(, "rewarded": 7}, "packageId": "com.a.b"})",
         "settings.json: adUnits.rewarded: expected a text, got number"},
        {R"({"adUnits": {)" + units + R"(, "video": "x"}, "packageId": "com.a.b"})", "settings.json: adUnits: unknown key 'video'"},
        {R"({"adUnits": [], "packageId": "com.a.b"})", "settings.json: adUnits: expected an object"},
        {R"({"packageId": "com.a.b"})", "settings.json: adUnits: missing"},
        {R"({"adUnits": {)" + units + R"(, "rewarded": "ca-app-pub-0000000000000000/1000000003"}, "packageId": "cellfall"})",
         "settings.json: packageId: 'cellfall' is not a package identifier"},
        {R"({"adUnits": {)" + units + R"(, "rewarded": "ca-app-pub-0000000000000000/1000000003"}, "packageId": "com.a.b", "x": 1})",
         "settings.json: unknown key 'x'"},
    };
    for (const auto& c : cases) {
        try {
            game::AdSettings::Load(Write(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const eng::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(SettingsFile, TheShippedFileNamesTheUnitsAndTheStorePage) {
    AdsRun r;
    const auto& s = game::AdSettings::Current(r.w());
    EXPECT_TRUE(eng::AdNetwork::ValidAdUnitId(s.banner));
    EXPECT_NE(s.banner, s.interstitial);
    EXPECT_NE(s.interstitial, s.rewarded);
    EXPECT_EQ(game::AppURL::ANDROID(), "market://details?id=" + s.packageId);

    // A bad copy of the assets stops start-up with the file's own message.
    std::filesystem::copy(CELLFALL_ASSETS, dir / "assets", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "assets" / "settings.json") << R"({"adUnits": {}, "packageId": "com.a.b"})";
    auto o = MenuAt10Fps();
    o.assetsDir = (dir / "assets").string();
    try {
        scenario::Start("", o);
        ADD_FAILURE() << "started with a bad settings file";
    } catch (const eng::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("settings.json: adUnits.banner: missing"), std::string::npos) << e.what();
    }
}

}  // namespace
