#include "game/ads/BannerControl.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdSubscription.h"

namespace game {

// A duplicate returns before touching either reference, so both keep pointing at the first
// component. SurviveLoads is likewise reached only by the registered one.
void BannerControl::OnCreate() {
    if (RegisteredElsewhere(instance, *this)) {
        world().Destroy(&entity());
        return;
    }
    instance = this;
    AdsControl::bannerInstance = this;
    world().SurviveLoads(&entity());
}

// A duplicate destroyed from OnCreate holds no view, so this does nothing for it and leaves the
// first component's banner alone.
void BannerControl::OnDestroy() { RemoveBanner(); }

void BannerControl::RequestBanner() {
    RemoveBanner();
    eng::AdNetwork* network = world().Service<eng::AdNetwork>();
    if (!network) return;
    bannerView = network->CreateBannerView(AdSettings::Current(world()).banner, eng::AdSize::FullBanner(), eng::AdPosition::Bottom);
    Subscribe(*bannerView, *this, eng::AdEvent::Loaded, &BannerControl::HandleOnAdLoaded);
    Subscribe(*bannerView, *this, eng::AdEvent::FailedToLoad, &BannerControl::HandleOnAdFailedToLoad);
    Subscribe(*bannerView, *this, eng::AdEvent::Opening, &BannerControl::HandleOnAdOpened);
    Subscribe(*bannerView, *this, eng::AdEvent::Closed, &BannerControl::HandleOnAdClosed);
    Subscribe(*bannerView, *this, eng::AdEvent::LeftApplication, &BannerControl::HandleOnAdLeavingApplication);
    bannerView->Load(eng::AdRequest{});
    bannerView->Show();
}

void BannerControl::LoadBanner() { RequestBanner(); }

// Resetting the pointer makes a second call harmless and makes HoldsBanner answer false.
// RequestBanner, OnDestroy and the facade all come through here.
void BannerControl::RemoveBanner() {
    if (!bannerView) return;
    bannerView->Hide();
    bannerView->Destroy();
    bannerView.reset();
}

void BannerControl::HandleOnAdLoaded(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleAdLoaded event received");
}

void BannerControl::HandleOnAdFailedToLoad(eng::AdObject&, const eng::AdEventArgs& args) {
    world().log().Write("HandleFailedToReceiveAd event received with message: " + args.message);
}

void BannerControl::HandleOnAdOpened(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleAdOpened event received");
}

void BannerControl::HandleOnAdClosed(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleAdClosed event received");
}

void BannerControl::HandleOnAdLeavingApplication(eng::AdObject&, const eng::AdEventArgs&) {
    world().log().Write("HandleAdLeavingApplication event received");
}

}  // namespace game
