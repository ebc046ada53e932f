#include "game/ads/RewardedVideoControl.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdSubscription.h"

namespace game {

// A duplicate leaves before registering, so the facade's slot keeps pointing at the first
// component.
void RewardedVideoControl::OnCreate() {
    if (RegisteredElsewhere(instance, *this)) {
        world().Destroy(&entity());
        return;
    }
    instance = this;
    AdsControl::rewardedInstance = this;
    world().SurviveLoads(&entity());
}

// The video belongs to the network, so only a plain pointer is kept and it is not destroyed here.
// While there is no network the pointer stays null and the next call looks again.
eng::RewardedVideo* RewardedVideoControl::Video() {
    if (!rewardBasedVideoAd)
        if (eng::AdNetwork* network = world().Service<eng::AdNetwork>()) rewardBasedVideoAd = &network->SharedRewardedVideo();
    return rewardBasedVideoAd;
}

// Can be null when no AdsControl is found, so each handler tests the result before using it.
AdsControl* RewardedVideoControl::Facade() const { return GetComponent<AdsControl>(); }

void RewardedVideoControl::OnStart() {
    if (eng::RewardedVideo* video = Video()) {
        // Never removed: the component lives as long as the game, and a handler reaching a
        // destroyed one does nothing.
        Subscribe(*video, *this, eng::AdEvent::Loaded, &RewardedVideoControl::HandleRewardBasedVideoLoaded);
        Subscribe(*video, *this, eng::AdEvent::FailedToLoad, &RewardedVideoControl::HandleRewardBasedVideoFailedToLoad);
        Subscribe(*video, *this, eng::AdEvent::Opening, &RewardedVideoControl::HandleRewardBasedVideoOpened);
        Subscribe(*video, *this, eng::AdEvent::Started, &RewardedVideoControl::HandleRewardBasedVideoStarted);
        Subscribe(*video, *this, eng::AdEvent::Rewarded, &RewardedVideoControl::HandleRewardBasedVideoRewarded);
        Subscribe(*video, *this, eng::AdEvent::Closed, &RewardedVideoControl::HandleRewardBasedVideoClosed);
        Subscribe(*video, *this, eng::AdEvent::LeftApplication, &RewardedVideoControl::HandleRewardBasedVideoLeftApplication);
    }
    StartRoutine(StartLoading());
}

// A load answered during a wait ends the loop when that wait is over, without another request.
eng::Routine RewardedVideoControl::StartLoading() {
    const eng::WaitSeconds wait{5};
    while (!isAdLoaded) {
        LoadRewardBasedAd();
        co_await wait;
    }
}

void RewardedVideoControl::LoadRewardBasedAd() {
    if (eng::RewardedVideo* video = Video()) video->Load(eng::AdRequest{}, AdSettings::Current(world()).rewarded);
}

void RewardedVideoControl::ShowRewardBasedAd() {
    // No interstitial may follow a rewarded video: its interval starts over now, and game time
    // stands still while the video covers the screen.
    if (eng::Component* interstitial = AdsControl::interstitialInstance.get()) world().CallOperation(*interstitial, "Reset");
    // isAdLoaded stays true while the video is showing; RestartLoading clears it on the reward,
    // close or leave event.
    if (isAdLoaded) {
        if (eng::RewardedVideo* video = Video()) video->Show();
        return;
    }
    // Stops the 5-second loop so that it does not ask again while this load is pending.
    StopAllRoutines();
    // Set before the load is requested, so a Loaded event arriving during that call already finds
    // it.
    isShowVideoWhenLoad = true;
    LoadRewardBasedAd();
}

// Runs twice for a video that is rewarded and then closed. StopAllRoutines makes the second run
// replace the first run's loop, so one loop remains.
void RewardedVideoControl::RestartLoading() {
    isAdLoaded = false;
    isShowVideoWhenLoad = false;
    StopAllRoutines();
    StartRoutine(StartLoading());
}

void RewardedVideoControl::HandleRewardBasedVideoLoaded(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("Test 1");
    isAdLoaded = true;
    // Loads from the background loop find this flag false and only mark the video ready; a load
    // made for a waiting request shows it straight away.
    if (isShowVideoWhenLoad) {
        if (eng::RewardedVideo* video = Video()) video->Show();
        isShowVideoWhenLoad = false;
    }
}

// RewardFail sets the closed flag, so a watch waiting on this video ends and reports false.
void RewardedVideoControl::HandleRewardBasedVideoFailedToLoad(eng::AdObject&, const eng::AdEventArgs&) {
    if (AdsControl* ads = Facade()) ads->RewardFail();
}

void RewardedVideoControl::HandleRewardBasedVideoOpened(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("Reward Video Opened");
}

void RewardedVideoControl::HandleRewardBasedVideoStarted(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("Reward Video Started");
}

// Sets only the reward flag. The facade's watch goes on waiting for the close and reads the reward
// then.
void RewardedVideoControl::HandleRewardBasedVideoRewarded(eng::AdObject&, const eng::AdEventArgs&) {
    if (AdsControl* ads = Facade()) ads->IsRewarded = true;
    RestartLoading();
}

// Leaves IsRewarded as it is: true after a Rewarded event, false for a video closed early.
void RewardedVideoControl::HandleRewardBasedVideoClosed(eng::AdObject&, const eng::AdEventArgs&) {
    if (AdsControl* ads = Facade()) ads->IsRewardedVideoClosed = true;
    RestartLoading();
}

// RewardFail also takes back a reward already noted, so leaving the application before the watch
// has ended counts as closed without reward.
void RewardedVideoControl::HandleRewardBasedVideoLeftApplication(eng::AdObject&, const eng::AdEventArgs&) {
    if (AdsControl* ads = Facade()) ads->RewardFail();
    RestartLoading();
}

}  // namespace game
