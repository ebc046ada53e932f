#pragma once
// What the game asks of an ad network: banner views, interstitials and the one shared rewarded
// video, each with load, show and events. A phone's ad SDK can sit behind this interface; on
// the desktop the local network serves our own house ads (engine/ads/LocalAdNetwork.h).
//
// Events are never raised inside a call: they are queued and delivered on the world's thread,
// one at a time, at the start of a frame, so handlers may start routines, look up components
// and write to the log.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace eng {

enum class AdEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };
const char* AdEventName(AdEvent e);

struct AdReward {
    std::string kind;
    double amount = 0;
};

// Only a failed load carries a message and only a reward carries the reward.
struct AdEventArgs {
    std::string message;
    AdReward reward;
};

// A load's request. Every option is empty by default, and the game sets none.
struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdSize {
    int width = 0, height = 0;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize FullBanner() { return {468, 60}; }  // the IAB full banner
    static constexpr AdSize LargeBanner() { return {320, 100}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class AdObject;
using AdHandler = std::function<void(AdObject& sender, const AdEventArgs& args)>;

// What every ad object shares: its subscriptions. Handlers run in the order subscribed.
class AdObject {
public:
    AdObject() = default;
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    virtual ~AdObject() = default;

    void Subscribe(AdEvent event, AdHandler handler) { handlers_.emplace_back(event, std::move(handler)); }
    // The handlers of `event`, copied: a handler may destroy the object that raised it.
    std::vector<AdHandler> HandlersOf(AdEvent event) const;

private:
    std::vector<std::pair<AdEvent, AdHandler>> handlers_;
};

class BannerView : public AdObject {
public:
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The view is gone from the screen and raises nothing more; only the handle remains.
    virtual void Destroy() = 0;
    virtual bool IsLoaded() const = 0;
};

class InterstitialAd : public AdObject {
public:
    virtual void Load(const AdRequest& request) = 0;
    // Shows only a loaded ad that nothing else covers; showing uses the ad up.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual bool IsLoaded() const = 0;
};

// One per application, owned by the network: the game never creates or destroys it. Every load
// is answered on its own, also when earlier ones are still in flight.
class RewardedVideo : public AdObject {
public:
    virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual void Show() = 0;
    virtual bool IsLoaded() const = 0;
};

enum class FullScreenAd { None, Interstitial, Rewarded };
// What the full-screen card shows above its words: the app's picture, or a short animation of a
// cell walking round three others (for the ad that tells how the walk goes).
enum class AdPicture { AppIcon, CellWalk };

// What is on the screen, for the window that draws it. A snapshot: it changes with the frames.
struct AdScreen {
    FullScreenAd fullScreen = FullScreenAd::None;
    std::string fullScreenText;    // the house ad's words
    AdPicture fullScreenPicture = AdPicture::AppIcon;
    double rewardCountdown = 0;    // rewarded video: seconds left until the reward is earned
    bool rewardEarned = false;
    bool banner = false;           // a banner view is shown
    bool bannerLoaded = false;     // ... and has an ad in it (otherwise an empty strip)
    std::string bannerText;
    AdSize bannerSize;
    AdPosition bannerPosition = AdPosition::Bottom;
};

class AdNetwork : public FrameService {
public:
    virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual RewardedVideo& SharedRewardedVideo() = 0;

    virtual AdScreen Screen() const = 0;
    // The player dismisses the full-screen ad; nothing happens when none is shown.
    virtual void Close() = 0;
    // The player taps the ad on top (the full-screen one, else the banner) and leaves the app
    // for the advertiser's page.
    virtual void Click() = 0;

    // The form of an ad unit id: "ca-app-pub-", 16 digits of the publisher, "/", 10 digits of
    // the unit.
    static bool ValidAdUnitId(std::string_view id);
};

}  // namespace eng
