#include "platform/sdl/AlsaQuiet.h"

#include <dlfcn.h>

namespace sdl {
namespace {

// ALSA's error handler and the call that installs it (snd_lib_error_set_handler), as its C
// interface declares them; a null handler would restore ALSA's printing one.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors() {
    static const bool done = [] {
        // Kept loaded: the handler must stay installed for as long as SDL may call ALSA.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return true;
        if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(SayNothing);
        return true;
    }();
    (void)done;
}

}  // namespace sdl
