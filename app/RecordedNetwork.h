#pragma once
#include "engine/device/Device.h"

namespace app {

// While a play is recorded, the network is looked at once per frame, before the frame runs, and
// held for that frame: the game then sees one answer per frame, and the recording can say in
// which frame the network came or went, so that the replay sees the same.
void HoldLiveNetwork(eng::Device& device);

}  // namespace app
