#pragma once
// ALSA's library prints its own errors straight to standard error ("ALSA lib confmisc.c:...
// cannot find card '0'", eight lines on a machine without a sound card) while SDL probes it for a
// sound device. The game says what matters in one line of its own ("desktop: no sound device
// ..."), so those lines are silenced before SDL first opens its sound subsystem.

namespace sdl {

// Installs a silent error handler in ALSA's library, loading it the way SDL does (the same copy
// SDL loads later). Does nothing where the library is not installed, or where SDL_AUDIODRIVER
// names a driver that is not ALSA. Idempotent; call it before SDL_InitSubSystem(SDL_INIT_AUDIO).
void QuietAlsaErrors();

}  // namespace sdl
