#include "game/ads/InterstitialVideoControl.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdSubscription.h"

namespace game {

void InterstitialVideoControl::OnCreate() {
    if (RegisteredElsewhere(instance, *this)) {
        world().Destroy(&entity());
        return;
    }
    instance = this;
    AdsControl::interstitialInstance = this;
}

void InterstitialVideoControl::OnStart() {
    StartRoutine(StartLoading());
    StartRoutine(AdShowControl());
}

// A duplicate has no interstitial, hence the null test.
void InterstitialVideoControl::OnDestroy() {
    // Nothing may reach a component that is gone, and nothing may stay on screen for it.
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
}

// The game scene is known by its controller's tag; the asks its start-up makes come before its
// first frame, so they find no game played yet in the run's first game.
void InterstitialVideoControl::OnFrame() {
    // Once set, the flag stays set, which also spares the tag search in later frames.
    if (!gamePlayed_ && world().FindByTag("GameController")) gamePlayed_ = true;
}

// The flag is tested only after each wait. If the load made at 0 s is answered at 2 s, the loop
// wakes at 5 s and ends without replacing the loaded ad; if it is unanswered, the load at 5 s
// replaces it.
eng::Routine InterstitialVideoControl::StartLoading() {
    const eng::WaitSeconds wait{5};
    while (!isAdLoaded) {
        LoadInterstitialAd();
        co_await wait;
    }
}

eng::Routine InterstitialVideoControl::AdShowControl() {
    int elapsedTime = 0;
    for (;;) {
        co_await eng::WaitSeconds{1};
        ++elapsedTime;
        // adShowDuration is read again each second, so a change takes effect during the count. At
        // the default of 30 the flag is set after thirty one-second waits; at 0 or below it is
        // still set only after the first.
        if (elapsedTime >= adShowDuration) {
            isReadyToShow = true;
            co_return;
        }
    }
}

void InterstitialVideoControl::LoadInterstitialAd() {
    // Also an interstitial whose load has not been answered: a load that took this long is
    // given up.
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
    eng::AdNetwork* network = world().Service<eng::AdNetwork>();
    if (!network) return;
    interstitial = network->CreateInterstitial(AdSettings::Current(world()).interstitial);
    Subscribe(*interstitial, *this, eng::AdEvent::Loaded, &InterstitialVideoControl::HandleInterstitialLoaded);
    Subscribe(*interstitial, *this, eng::AdEvent::FailedToLoad, &InterstitialVideoControl::HandleInterstitialFailedToLoad);
    Subscribe(*interstitial, *this, eng::AdEvent::Opening, &InterstitialVideoControl::HandleInterstitialOpened);
    Subscribe(*interstitial, *this, eng::AdEvent::Closed, &InterstitialVideoControl::HandleInterstitialClosed);
    Subscribe(*interstitial, *this, eng::AdEvent::LeftApplication, &InterstitialVideoControl::HandleInterstitialLeftApplication);
    interstitial->Load(eng::AdRequest{});
}

void InterstitialVideoControl::ShowInterstitialVideo() {
    if (!isAdLoaded || !isReadyToShow) return;
    // Blocks only while a game scene is present and no game frame has run. In a scene without that
    // tag the ask goes on to the next test.
    if (!gamePlayed_ && world().FindByTag("GameController")) return;
    // isAdLoaded records a past event, while IsLoaded asks the held ad about its state now.
    if (!interstitial || !interstitial->IsLoaded()) {
        world().log().Write("Interstitial video ad is not ready yet");
        return;
    }
    world().log().Write("Reklam gösteriliyor..");
    // Both flags stay set here; the Closed handler clears them through Reset, so the new interval
    // counts from the close and not from the showing.
    interstitial->Show();
}

void InterstitialVideoControl::Reset() {
    isAdLoaded = false;
    isReadyToShow = false;
    // The old routines must stop first. A leftover AdShowControl would carry on its old count and
    // set isReadyToShow too early, and a second StartLoading would replace ads the first had just
    // asked for.
    StopAllRoutines();
    StartRoutine(StartLoading());
    StartRoutine(AdShowControl());
}

void InterstitialVideoControl::HandleInterstitialLoaded(eng::AdObject&, const eng::AdEventArgs&) { isAdLoaded = true; }

void InterstitialVideoControl::HandleInterstitialFailedToLoad(eng::AdObject&, const eng::AdEventArgs& args) {
    world().log().Write("HandleInterstitialFailedToLoad event received with message: " + args.message);
}

void InterstitialVideoControl::HandleInterstitialOpened(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleInterstitialOpened event received");
}

void InterstitialVideoControl::HandleInterstitialClosed(eng::AdObject&, const eng::AdEventArgs&) {
    Reset();
    world().log().Write("HandleInterstitialClosed event received");
}

void InterstitialVideoControl::HandleInterstitialLeftApplication(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleInterstitialLeftApplication event received");
}

}  // namespace game
