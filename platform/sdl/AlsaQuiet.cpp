#include "platform/sdl/AlsaQuiet.h"

#ifdef __EMSCRIPTEN__

namespace sdl {
// The browser has no ALSA, and a build without dynamic linking stops at any dlopen.
void QuietAlsaErrors() {}
}  // namespace sdl

#else

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sdl {
namespace {

// ALSA's error handler and the call that installs it (snd_lib_error_set_handler), as its C
// interface declares them; a null handler would restore ALSA's printing one.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors() {
    // A sound driver named without ALSA (the tests' and benchmarks' dummy one): SDL never loads
    // ALSA, and neither is it loaded here for nothing.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver && !std::strstr(driver, "alsa")) return;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded: the handler must stay installed for as long as SDL may call ALSA.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(SayNothing);
    });
}

}  // namespace sdl

#endif
