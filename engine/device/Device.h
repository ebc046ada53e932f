#pragma once
// What the game asks of the machine it runs on: is there a network, which
// platform is this, and hand a web address to the system's browser.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class Platform { Linux, Android, Windows, MacOS, Other };
enum class Reachability { NotReachable, ViaCarrier, ViaLocalNetwork };

class Device {
public:
    Reachability Network() const;
    // Tests and the state dumps pin the answer; nullopt goes back to the live check.
    void SetNetworkOverride(std::optional<Reachability> value) { networkOverride_ = value; }
    Platform RunningPlatform() const { return platform_; }
    void SetPlatformForTests(Platform p) { platform_ = p; }

    // Hands `address` to the system's handler where the platform has one for its
    // scheme: on Linux, http:// and https:// go to xdg-open. Anything else is
    // refused and nothing happens. Returns whether the address was handed on.
    bool OpenAddress(const std::string& address) const;
    // The check OpenAddress makes before it starts anything.
    static bool AddressAllowed(Platform platform, std::string_view address);

    // A non-loopback interface that is up and has an IPv4 or IPv6 address.
    static bool LinuxHasNetwork();

    static constexpr std::size_t kMaxAddressLength = 4096;

private:
    std::optional<Reachability> networkOverride_;
    Platform platform_ = BuildPlatform();

    static constexpr Platform BuildPlatform() {
#if defined(__ANDROID__)
        return Platform::Android;
#elif defined(__linux__)
        return Platform::Linux;
#elif defined(_WIN32)
        return Platform::Windows;
#elif defined(__APPLE__)
        return Platform::MacOS;
#else
        return Platform::Other;
#endif
    }
};

}  // namespace eng
