#include "game/ads/AdsControl.h"

#include <string>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/frontend/WatchState.h"

namespace game {

void AdsControl::Forward(const eng::Ref<eng::Component>& slot, const char* operation) {
    eng::World& w = world();
    // Read afresh every time: the network comes and goes during play.
    if (w.device().Network() == eng::Reachability::NotReachable) return;
    eng::Component* target = slot.get();
    if (!target) return;
    if (!w.CallOperation(*target, operation))
        w.log().Write("[AdsControl] '" + target->type().name + "' has no operation '" + operation + "'");
}

// A watch of the best game shows no ads: it is no play of the player's.
void AdsControl::ShowBanner() {
    if (!Watching(world())) Forward(bannerInstance, "RequestBanner");
}
void AdsControl::RemoveBanner() { Forward(bannerInstance, "RemoveBanner"); }
void AdsControl::ShowInterstitial() {
    if (!Watching(world())) Forward(interstitialInstance, "ShowInterstitialVideo");
}
void AdsControl::ShowRewarded() {
    if (world().device().Network() == eng::Reachability::NotReachable || !rewardedInstance || Watching(world())) return;
    // The flags tell this video's outcome, not an earlier one's: a stale "closed" would end the
    // watch at once.
    IsRewardedVideoClosed = false;
    IsRewarded = false;
    Forward(rewardedInstance, "ShowRewardBasedAd");
    WatchRewardedResult();
}

void AdsControl::RewardFail() {
    IsRewardedVideoClosed = true;
    IsRewarded = false;
}

// Stopping the earlier watch first keeps one close from being reported twice. An id of 0 means no
// watch has been started yet.
void AdsControl::WatchRewardedResult() {
    if (corRewardedControl) StopRoutine(corRewardedControl);
    corRewardedControl = StartRoutine(RewardedControl());
}

// IsRewarded is read only after the close, so the reward has to be reported before it.
eng::Routine AdsControl::RewardedControl() {
    while (!IsRewardedVideoClosed) co_await eng::NextFrame{};
    if (IsRewarded)
        if (eng::Component* interstitial = interstitialInstance.get()) world().CallOperation(*interstitial, "Reset");
    if (delegeteRewardedResult) delegeteRewardedResult(IsRewarded);
}

void AdsControl::RetryEachFrame(std::function<bool()> attempt, int frames) { StartRoutine(Retry(std::move(attempt), frames)); }

// With frames at 3 and an attempt that keeps failing, it is called for i = 0, 1 and 2 and then
// dropped. With 0 it is not called at all. The function is taken by value so that it lives in the
// coroutine across the waits.
eng::Routine AdsControl::Retry(std::function<bool()> attempt, int frames) {
    for (int i = 0; i < frames && !attempt(); ++i) co_await eng::NextFrame{};
}

void AdsControl::ClearRegistrationsForTests() {
    bannerInstance.reset();
    interstitialInstance.reset();
    rewardedInstance.reset();
}

}  // namespace game
