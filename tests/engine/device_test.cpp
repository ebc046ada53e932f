#include "engine/device/Device.h"
#include "support/SkipOrFailInCi.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {
using eng::Device;
using eng::Platform;
using eng::Reachability;

TEST(Device, NetworkOverrideWinsUntilCleared) {
    Device d;
    for (Reachability r : {Reachability::NotReachable, Reachability::ViaCarrier, Reachability::ViaLocalNetwork}) {
        d.SetNetworkOverride(r);
        EXPECT_EQ(d.Network(), r);
    }
    d.SetNetworkOverride(std::nullopt);
    EXPECT_EQ(d.Network(), Device::LinuxHasNetwork() ? Reachability::ViaLocalNetwork : Reachability::NotReachable);
}

TEST(Device, LoopbackAloneIsNoNetwork) {
    // A fresh network namespace holds only the loopback interface; bring it up so
    // it has its addresses, and the check must still say there is no network.
    // Root makes the namespace directly; anyone else (or a root without the right to,
    // as in some containers) inside a user namespace of its own, which owns the new one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::_exit(2);
        const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq req{};
        std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
        if (sock < 0 || ::ioctl(sock, SIOCGIFFLAGS, &req) != 0) ::_exit(3);
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        if (::ioctl(sock, SIOCSIFFLAGS, &req) != 0) ::_exit(3);
        ::_exit(Device::LinuxHasNetwork() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) SKIP_OR_FAIL_IN_CI("no permission for a private network namespace");
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not bring up the loopback interface of a private network namespace";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "loopback counted as a network";
}

TEST(Device, PlatformIsLinuxOnThisBuildAndCanBeChanged) {
    Device d;
    EXPECT_EQ(d.RunningPlatform(), Platform::Linux);
    d.SetPlatformForTests(Platform::Android);
    EXPECT_EQ(d.RunningPlatform(), Platform::Android);
}

TEST(Device, OnlyWebAddressesOnLinuxAreHandedOn) {
    // Accepted forms are checked without starting a browser.
    for (const char* ok : {"https://example.org/cellfall", "http://example.org", "HTTPS://Example.org/?q=1&x=%20"})
        EXPECT_TRUE(Device::AddressAllowed(Platform::Linux, ok)) << ok;

    const std::string refused[] = {
        "",
        "market://details?id=org.example.cellfall",
        "mailto:someone@example.org",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org",
        "https://",
        "http:///etc/passwd",
        "https:example.org",
        " https://example.org",
        "https://example.org/a b",
        "https://example.org/\n--help",
        "https://example.org/\x1b[2J",
        "https://example.org/\x7f",
        "https://example.org/" + std::string(Device::kMaxAddressLength, 'a'),
    };
    Device d;
    for (const std::string& address : refused) {
        EXPECT_FALSE(Device::AddressAllowed(Platform::Linux, address)) << address;
        EXPECT_FALSE(d.OpenAddress(address)) << address;
    }

    // Other platforms have no handler in this build, so even a web address is refused.
    for (Platform p : {Platform::Android, Platform::Windows, Platform::MacOS, Platform::Other}) {
        EXPECT_FALSE(Device::AddressAllowed(p, "https://example.org")) << static_cast<int>(p);
        d.SetPlatformForTests(p);
        EXPECT_FALSE(d.OpenAddress("https://example.org")) << static_cast<int>(p);
    }
}

}  // namespace
