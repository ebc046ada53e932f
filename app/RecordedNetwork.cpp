/*
 * Clears any override, reads the live network state, then pins it.
 */
#include "app/RecordedNetwork.h"

namespace app {

void HoldLiveNetwork(eng::Device& device) {
    device.SetNetworkOverride(std::nullopt);
    device.SetNetworkOverride(device.Network());
}

}  // namespace app
