#include "engine/device/Device.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#define ENG_DEVICE_LINUX 1
#endif

namespace eng {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

#if ENG_DEVICE_LINUX
// Looked up before fork, so the child only has to call async-signal-safe functions.
std::string FindInPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // An empty entry, as in "/a::/b", is skipped, so the current directory is not searched.
        if (!dir.empty()) {
            std::string candidate = std::string(dir) + "/" + std::string(name);
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        // `colon` is npos on the last entry, for which substr(0, npos) took all that remained; an
        // empty result means not found.
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Starts `program` fully detached: the middle child exits at once so the browser
// never becomes our zombie, and a pipe closed by exec tells whether exec worked.
bool Launch(const std::string& program, const std::string& argument) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    int fds[2];
    // With O_CLOEXEC a successful exec closes the write end by itself, so the parent reads end of
    // file; a failed exec sends errno through it instead.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;

    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (middle == 0) {
        ::close(fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        // The middle child reports a failed second fork as status 1, because in that case the pipe
        // also ends without data.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            // If a standard descriptor was closed, open may have returned 0, 1 or 2 itself, and
            // closing that would undo the redirection.
            if (devnull > 2) ::close(devnull);
        }
        ::execv(argv[0], argv.data());
        const int err = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(fds[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's own write end must be closed before the read below, or end of file would never
    // arrive.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int childErr = 0;
    ssize_t n;
    do {
        n = ::read(fds[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    // Both tests are needed: n is 0 after a successful exec and also when no grandchild existed,
    // while n > 0 carries the errno of a failed exec.
    const bool middleOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return middleOk && n == 0;
}
#endif

}  // namespace

// The pinned answer comes first, then the installed system, then the live interface check. The
// last two cannot tell a carrier connection apart, so ViaCarrier comes only from an override.
Reachability Device::Network() const {
    if (networkOverride_) return *networkOverride_;
    if (system_) return system_->HasNetwork() ? Reachability::ViaLocalNetwork : Reachability::NotReachable;
    return LinuxHasNetwork() ? Reachability::ViaLocalNetwork : Reachability::NotReachable;
}

bool Device::AddressAllowed(Platform platform, std::string_view address) {
    return platform == Platform::Linux && AddressWellFormed(address);
}

bool Device::AddressWellFormed(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    // Spaces and control bytes have no place in an address and could smuggle a
    // second argument or a terminal escape into the handler.
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) rest = 8;
    else if (StartsWithNoCase(address, "http://")) rest = 7;
    else return false;
    // A host must follow the scheme.
    return rest < address.size() && address[rest] != '/';
}

bool Device::OpenAddress(const std::string& address) const {
    // An installed system is asked whatever the platform is, so just the form of the address is
    // checked here.
    if (system_) return AddressWellFormed(address) && system_->OpenAddress(address);
    if (!AddressAllowed(platform_, address)) return false;
#if ENG_DEVICE_LINUX
    const std::string opener = FindInPath("xdg-open");
    if (opener.empty()) return false;
    return Launch(opener, address);
#else
    return false;
#endif
}

bool Device::LinuxHasNetwork() {
#if ENG_DEVICE_LINUX
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // getifaddrs may list an interface without an address, leaving this pointer null.
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
        found = true;
    }
    ::freeifaddrs(list);
    return found;
#else
    return false;
#endif
}

void Device::Vibrate(const std::vector<int>& pattern) {
    lastVibration_ = pattern;
    ++vibrations_;
    if (system_ && system_->CanVibrate()) system_->Vibrate(pattern);
}

}  // namespace eng
