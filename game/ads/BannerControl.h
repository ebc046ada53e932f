#pragma once
// Puts a banner ad, the 468 × 60 full banner, at the bottom centre of the screen. The one
// registered component marks its object (the ad object) to survive scene loads; a copy made when
// the first scene loads again destroys its own object.
#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class BannerControl : public eng::Component {
public:
    static inline eng::Ref<BannerControl> instance;

    void OnCreate() override;
    void OnDestroy() override;

    // Does exactly what the facade's ShowBanner reaches; offered for binding to a control.
    void LoadBanner();
    // Hides and destroys the held banner view; nothing when none is held.
    void RemoveBanner();
    bool HoldsBanner() const { return bannerView != nullptr; }

    void HandleOnAdLoaded(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleOnAdFailedToLoad(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleOnAdOpened(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleOnAdClosed(eng::AdObject& sender, const eng::AdEventArgs& args);
    void HandleOnAdLeavingApplication(eng::AdObject& sender, const eng::AdEventArgs& args);

private:
    friend void RegisterAdsTypes(eng::TypeRegistry& registry);
    // Reached through the facade's ShowBanner: replaces the held view by a new one, loads it and
    // shows it at once, without waiting for it to load.
    void RequestBanner();

    std::unique_ptr<eng::BannerView> bannerView;
};

}  // namespace game
