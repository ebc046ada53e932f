#pragma once
// A picture turned about its centre, smoothly (each pixel from the four nearest of the source),
// for SDL's software renderer: its own turning builds a mask and clones on every copy, several
// times slower than this, and the menu's star turns a step a dozen times a second.
#include <SDL.h>

namespace sdl {

// `source` is ARGB8888. The result is ARGB8888, as large as the turned picture's bounding box,
// and larger (or smaller) than the source by the same whole pixels on both sides, so that it
// sits centred where the upright picture would; null if it cannot be made. `degrees` turn clockwise on
// screen. The caller frees it.
SDL_Surface* TurnPicture(SDL_Surface* source, float degrees);

}  // namespace sdl
