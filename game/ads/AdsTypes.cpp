#include "game/ads/AdsTypes.h"

#include "game/ads/AdsControl.h"
#include "game/ads/AnalyticsControl.h"
#include "game/ads/BannerControl.h"
#include "game/ads/InterstitialVideoControl.h"
#include "game/ads/RewardedVideoControl.h"
#include "game/ads/Showbanner.h"

namespace game {

void RegisterAdsTypes(eng::TypeRegistry& r) {
    r.Register<AdsControl>("AdsControl")
        .Field("IsRewardedVideoClosed", &AdsControl::IsRewardedVideoClosed)
        .Field("IsRewarded", &AdsControl::IsRewarded)
        .Operation("ShowBanner", &AdsControl::ShowBanner)
        .Operation("RemoveBanner", &AdsControl::RemoveBanner)
        .Operation("ShowInterstitial", &AdsControl::ShowInterstitial)
        .Operation("ShowRewarded", &AdsControl::ShowRewarded)
        .Operation("RewardFail", &AdsControl::RewardFail);
    r.Register<Showbanner>("Showbanner");
    // The facade reaches each format by these operation names.
    r.Register<BannerControl>("BannerControl")
        .Operation("RequestBanner", &BannerControl::RequestBanner)
        .Operation("LoadBanner", &BannerControl::LoadBanner)
        .Operation("RemoveBanner", &BannerControl::RemoveBanner);
    r.Register<InterstitialVideoControl>("InterstitialVideoControl")
        .Field("adShowDuration", &InterstitialVideoControl::adShowDuration)
        .Operation("ShowInterstitialVideo", &InterstitialVideoControl::ShowInterstitialVideo)
        .Operation("Reset", &InterstitialVideoControl::Reset);
    r.Register<RewardedVideoControl>("RewardedVideoControl")
        .Operation("ShowRewardBasedAd", &RewardedVideoControl::ShowRewardBasedAd);
    r.Register<AnalyticsControl>("AnalyticsControl")
        .Operation("LevelUp", &AnalyticsControl::LevelUp)
        .Operation("Feedback", &AnalyticsControl::Feedback);
}

}  // namespace game
