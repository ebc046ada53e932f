#pragma once
// The device as the browser tells it: the network from navigator.onLine (kept current by the
// page's online/offline events), the platform from the user agent (a phone's browser on Android
// is Android, so the rate button opens the store page there as the app would), and addresses
// opened in a new tab with window.open; a phone's vibration through navigator.vibrate (desktop
// browsers have the call but no motor, so only a touch screen counts as able to vibrate).
#include <string>
#include <vector>

#include "engine/device/Device.h"

namespace web {

class WebDevice final : public eng::DeviceSystem {
public:
    WebDevice();
    eng::Platform RunningPlatform() const override { return platform_; }
    bool HasNetwork() const override;
    bool OpenAddress(const std::string& address) const override;
    bool CanVibrate() const override { return canVibrate_; }
    void Vibrate(const std::vector<int>& pattern) const override;

private:
    eng::Platform platform_;
    bool canVibrate_;
};

}  // namespace web
