#pragma once
// Keeps a rewarded video ready and shows it on request: a loaded video at once, otherwise as soon
// as the load it asks for arrives. Reports each video's outcome to the facade on its own object.
// The one registered component marks its object (the ad object) to survive scene loads.
//
// States: Loading (StartLoading asks every 5 seconds of game time), Ready (a video has loaded,
// possibly on screen), Waiting to show (loop stopped, a show pending on the load in flight).
#include "engine/ads/AdNetwork.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace game {

class AdsControl;

class RewardedVideoControl : public eng::Component {
public:
    static inline eng::Ref<RewardedVideoControl> instance;

    void OnCreate() override;
    void OnStart() override;

    // Asks the shared rewarded video for a fresh load; the answer comes as an event.
    void LoadRewardBasedAd();
    void ShowRewardBasedAd();

    void HandleRewardBasedVideoLoaded(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoOpened(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoStarted(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoClosed(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleRewardBasedVideoLeftApplication(eng::AdObject& sender, const eng::AdEventArgs& args);

    bool IsAdLoaded() const { return isAdLoaded; }
    bool IsShowVideoWhenLoad() const { return isShowVideoWhenLoad; }

private:
    eng::Routine StartLoading();
    void RestartLoading();
    eng::RewardedVideo* Video();
    // The facade on this component's own object, looked up at each report; none skips it.
    AdsControl* Facade() const;

    eng::RewardedVideo* rewardBasedVideoAd = nullptr;  // the network's; never ours to destroy
    bool isAdLoaded = false;
    bool isShowVideoWhenLoad = false;
};

}  // namespace game
