#pragma once
// What the game asks of the machine it runs on: is there a network, which
// platform is this, hand a web address to the system's browser, and a short
// vibration where the machine has a motor for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Platform { Linux, Android, Windows, MacOS, Other };
enum class Reachability { NotReachable, ViaCarrier, ViaLocalNetwork };

// A backend whose machine is not reached through the C library (a browser) answers for it.
class DeviceSystem {
public:
    virtual ~DeviceSystem() = default;
    virtual Platform RunningPlatform() const = 0;
    virtual bool HasNetwork() const = 0;
    // Called only with an address AddressWellFormed accepts.
    virtual bool OpenAddress(const std::string& address) const = 0;
    // A vibration motor (a phone's browser); pattern: on, off, on... in milliseconds.
    virtual bool CanVibrate() const { return false; }
    virtual void Vibrate(const std::vector<int>& /*pattern*/) const {}
};

class Device {
public:
    Reachability Network() const;
    // Tests and the state dumps pin the answer; nullopt goes back to the live check.
    void SetNetworkOverride(std::optional<Reachability> value) { networkOverride_ = value; }
    std::optional<Reachability> NetworkOverride() const { return networkOverride_; }
    Platform RunningPlatform() const { return system_ ? system_->RunningPlatform() : platform_; }
    void SetPlatformForTests(Platform p) { platform_ = p; }

    // Hands `address` to the system's handler where the platform has one for its
    // scheme: on Linux, http:// and https:// go to xdg-open. Anything else is
    // refused and nothing happens. Returns whether the address was handed on.
    bool OpenAddress(const std::string& address) const;
    // The check OpenAddress makes before it starts anything.
    static bool AddressAllowed(Platform platform, std::string_view address);
    // An http:// or https:// address with a host, no blanks or control bytes.
    static bool AddressWellFormed(std::string_view address);

    // Hands the questions above to `system` (null: back to the C library); it must outlive
    // the device. The tests' overrides still win.
    void SetSystem(const DeviceSystem* system) { system_ = system; }

    // Whether the machine can vibrate, and a vibration (on, off, on... milliseconds); nothing
    // where it cannot. The last pattern asked for is kept for tests.
    bool CanVibrate() const { return system_ && system_->CanVibrate(); }
    void Vibrate(const std::vector<int>& pattern);
    const std::vector<int>& LastVibration() const { return lastVibration_; }
    std::size_t VibrationCount() const { return vibrations_; }

    // A non-loopback interface that is up and has an IPv4 or IPv6 address.
    static bool LinuxHasNetwork();

    static constexpr std::size_t kMaxAddressLength = 4096;

private:
    std::optional<Reachability> networkOverride_;
    const DeviceSystem* system_ = nullptr;
    std::vector<int> lastVibration_;
    std::size_t vibrations_ = 0;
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
