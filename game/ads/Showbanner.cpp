/*
 * Skips the banner when Instance returns null, as while quitting.
 */
#include "game/ads/Showbanner.h"

#include "game/ads/AdsControl.h"

namespace game {

void Showbanner::OnStart() {
    if (AdsControl* ads = AdsControl::Instance(world())) ads->ShowBanner();
}

}  // namespace game
