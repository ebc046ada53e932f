#include "game/ads/AdsTypes.h"

#include "game/ads/AdsControl.h"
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
}

}  // namespace game
