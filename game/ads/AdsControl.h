#pragma once
// The one way the menu and the game reach advertising. Each request goes to the component of its
// format, and only while the device has a network; nothing comes back to the caller.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/ads/Singleton.h"

namespace game {

class AdsControl : public Singleton<AdsControl> {
public:
    using DelegeteRewardedResult = std::function<void(bool b)>;

    // Where each format's component registers itself when it is created; empty while none has
    // (or once it is destroyed), and the request for that format then does nothing. The facade
    // calls the component's operations by name: banner "RequestBanner" and "RemoveBanner",
    // interstitial "ShowInterstitialVideo" and "Reset", rewarded video "ShowRewardBasedAd".
    static inline eng::Ref<eng::Component> bannerInstance;
    static inline eng::Ref<eng::Component> interstitialInstance;
    static inline eng::Ref<eng::Component> rewardedInstance;

    DelegeteRewardedResult delegeteRewardedResult;  // not called while empty
    bool IsRewardedVideoClosed = false;  // a rewarded video has closed or failed
    bool IsRewarded = false;             // a rewarded video has reported its reward

    void ShowBanner();
    void RemoveBanner();  // offline this does nothing either: the banner stays
    void ShowInterstitial();
    // A new video's outcome: clears both reward flags, asks for the video and watches for its
    // close (see WatchRewardedResult).
    void ShowRewarded();
    // No network test: a failed video counts as closed without reward.
    void RewardFail();

    // Waits for the current rewarded video to close, then restarts the interstitial interval if
    // it earned its reward and hands the outcome to delegeteRewardedResult. Replaces an earlier
    // watch. ShowRewarded starts it for every video it asks for.
    void WatchRewardedResult();

    // Calls `attempt` now and then once a frame until it answers true, for at most `frames`
    // frames: what a video granted waits here, on the object that outlives the scenes, for the
    // game it is meant for.
    void RetryEachFrame(std::function<bool()> attempt, int frames);

    static void ClearRegistrationsForTests();

private:
    void Forward(const eng::Ref<eng::Component>& slot, const char* operation);
    eng::Routine RewardedControl();
    eng::Routine Retry(std::function<bool()> attempt, int frames);

    eng::RoutineId corRewardedControl = 0;
};

}  // namespace game
