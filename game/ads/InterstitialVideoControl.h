#pragma once
// Keeps one interstitial loaded and shows it when the game asks, at most once per adShowDuration
// seconds of game time, counted from the component's start and from each close. Two routines run
// side by side: StartLoading asks for an interstitial every 5 seconds until one has loaded, and
// AdShowControl counts whole seconds up to the interval. An ask that comes before both are done
// is dropped, not queued. Nor is one shown as the run's first game starts: the player came to
// play, and the first interstitial comes between games.
#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace game {

class InterstitialVideoControl : public eng::Component {
public:
    static inline eng::Ref<InterstitialVideoControl> instance;

    int adShowDuration = 30;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

    // Shows the held interstitial when one has loaded and the interval has passed.
    void ShowInterstitialVideo();
    // Starts the interval and the loading over.
    void Reset();

    void HandleInterstitialLoaded(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleInterstitialFailedToLoad(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleInterstitialOpened(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleInterstitialClosed(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleInterstitialLeftApplication(eng::AdObject& sender, const eng::AdEventArgs& args);

    bool IsAdLoaded() const { return isAdLoaded; }
    bool IsReadyToShow() const { return isReadyToShow; }

private:
    void LoadInterstitialAd();
    eng::Routine StartLoading();
    eng::Routine AdShowControl();

    std::unique_ptr<eng::InterstitialAd> interstitial;
    bool isAdLoaded = false;
    bool isReadyToShow = false;
    bool gamePlayed_ = false;  // a game scene has run a frame since this component started
};

}  // namespace game
