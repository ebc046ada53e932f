/*
 * Takes a renderer asked for by name as it is; for any other value, empty or misspelt, it probes
 * the environment and then /dev/dri.
 */
#include "platform/sdl/RendererChoice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace sdl {

bool HasHardwareGraphicsDriver() {
    const char* softwareGl = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (softwareGl && *softwareGl && std::string_view(softwareGl) != "0") return false;
    std::error_code ec;
    // With an error code passed, a missing /dev/dri makes an empty loop and so false, not an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (!entry.path().filename().string().starts_with("renderD")) continue;
        // A node that is listed but cannot be opened does not count.
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        ::close(fd);
        return true;
    }
    return false;
}

RendererChoice ChooseRenderer(const std::string& asked) {
    if (asked == "software") return {RendererKind::Software, true, "asked for"};
    if (asked == "accelerated") return {RendererKind::Accelerated, true, "asked for"};
    if (HasHardwareGraphicsDriver()) return {RendererKind::Accelerated, false, "a hardware graphics driver is there"};
    return {RendererKind::Software, false, "no hardware graphics driver"};
}

}  // namespace sdl
