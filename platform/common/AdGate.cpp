#include "platform/common/AdGate.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/World.h"

namespace common {

eng::AdNetwork* AdGate::Network() const { return world_.Service<eng::AdNetwork>(); }

bool AdGate::Covers() const {
    const eng::AdNetwork* network = Network();
    return network && network->Screen().fullScreen != eng::FullScreenAd::None;
}

void AdGate::Down(PressId press, eng::Vec2 at) { presses_[press] = FullScreenAdSpotAt(at); }

bool AdGate::Up(PressId press, eng::Vec2 at) {
    auto it = presses_.find(press);
    if (it == presses_.end()) return false;
    const AdSpot began = it->second;
    presses_.erase(it);
    // Like any button: it acts when let go over the same place it was pressed.
    return began == AdSpot::Close && FullScreenAdSpotAt(at) == AdSpot::Close && Close();
}

bool AdGate::Escape() { return Close(); }

bool AdGate::Confirm() {
    const eng::AdNetwork* network = Network();
    if (!network) return false;
    const eng::AdScreen& screen = network->Screen();
    const bool done = screen.fullScreen == eng::FullScreenAd::Interstitial ||
                      (screen.fullScreen == eng::FullScreenAd::Rewarded && screen.rewardEarned);
    return done && Close();
}

// Drops all presses, so a finger still down cannot close a later ad when it lifts.
bool AdGate::Close() {
    if (!Covers()) return false;
    Network()->Close();
    presses_.clear();
    return true;
}

}  // namespace common
