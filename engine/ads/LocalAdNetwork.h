#pragma once
// The desktop's ad network: it serves our own house ads, answers a load after a set delay of
// real (unscaled) time, and fails it with a message while the device is offline or while the test
// switch says so. A full-screen ad stays on screen until the player closes it, and the world
// stands still meanwhile (BeginFrame answers true), as on a phone where the ad covers the app.
// A rewarded video earns its reward after kRewardSeconds on screen.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/device/Device.h"

namespace eng {

enum class AdFormat { Banner, Interstitial, Rewarded };

class LocalAdNetwork final : public AdNetwork {
public:
    static constexpr double kRewardSeconds = 5;

    explicit LocalAdNetwork(const Device& device);
    ~LocalAdNetwork() override;

    void SetLoadDelay(double seconds);
    double LoadDelay() const;
    // While on, every load answers "failed to load".
    void SetFailLoads(bool on);
    bool FailLoads() const;

    struct Counts {
        long requests = 0;  // loads asked
        long shows = 0;     // shows asked, whether or not something could be shown
    };
    Counts CountsOf(AdFormat format) const;
    int LiveBanners() const;  // created and not yet destroyed
    double Clock() const;     // seconds of unscaled time seen so far

    std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardedVideo& SharedRewardedVideo() override;
    AdScreen Screen() const override;
    void Close() override;
    void Click() override;

    // Advances the clock, lets a shown rewarded video earn its reward, and delivers the events
    // that are due and were queued before this call; later ones wait for the next frame.
    bool BeginFrame(double unscaledSeconds) override;
    // The next answer in the queue; every frame while a full-screen ad is on screen.
    std::optional<double> NextDueIn() const override;

    struct State;

private:
    // Shared with the ad objects the game holds, which may outlive the network.
    std::shared_ptr<State> state_;
    std::unique_ptr<RewardedVideo> rewarded_;
};

}  // namespace eng
