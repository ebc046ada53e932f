// ALSA's library prints its own error lines to standard error while SDL probes it for a sound
// device; once quieted it prints nothing, and the game's one line about the missing device is
// all a player sees.
#if defined(CELLFALL_HAVE_SDL_BACKEND) && !defined(__EMSCRIPTEN__)
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/AlsaQuiet.h"
#include "support/SkipOrFailInCi.h"

namespace {

using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);

// Asks ALSA for a device no configuration has: it fails, and says so unless quieted.
std::string WhatAlsaSaysOpening(PcmOpen open) {
    testing::internal::CaptureStderr();
    void* pcm = nullptr;
    const int result = open(&pcm, "cellfall_no_such_device", 0, 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LT(result, 0) << "ALSA opened a device that does not exist";
    return said;
}

TEST(AlsaQuiet, AlsaPrintsNothingOfItsOwnOnceQuieted) {
    // With another sound driver named, ALSA is not even loaded (each test runs in a process of
    // its own, so nothing else has loaded it).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl::QuietAlsaErrors();
    EXPECT_EQ(dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD), nullptr);
    unsetenv("SDL_AUDIODRIVER");

    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) SKIP_OR_FAIL_IN_CI("ALSA's library (libasound2) is not installed");
    auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);
    // Not quieted yet: it talks.
    EXPECT_NE(WhatAlsaSaysOpening(open).find("ALSA lib"), std::string::npos);
    sdl::QuietAlsaErrors();
    sdl::QuietAlsaErrors();  // a second call changes nothing
    EXPECT_EQ(WhatAlsaSaysOpening(open), "");
}

}  // namespace
#endif
