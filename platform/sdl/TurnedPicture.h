#pragma once
// A picture turned about its centre, smoothly (each pixel from the four nearest of the source),
// for SDL's software renderer: its own turning builds a mask and clones on every copy, several
// times slower than this, and the menu's star turns a step eight times a second.
#include <SDL.h>

namespace sdl {

// `source` is ARGB8888. The result is ARGB8888, as large as the turned picture's bounding box,
// and larger (or smaller) than the source by the same whole pixels on both sides, so that it
// sits centred where the upright picture would; null if it cannot be made. `degrees` turn clockwise on
// screen. The caller frees it.
SDL_Surface* TurnPicture(SDL_Surface* source, float degrees);

// The size of TurnPicture's result for a w×h source, and the largest that any turn gives.
SDL_Point TurnedSize(int w, int h, float degrees);
SDL_Point MostTurnedSize(int w, int h);
// TurnPicture into pixels the caller holds (ARGB8888, `pitch` pixels a row, at least
// TurnedSize), such as a streaming texture's, so that a picture turned again and again needs no
// new memory; false, with nothing written, when the source is not ARGB8888 or empty.
// Fastest mixes several pixels at once where the machine can (SSE2); Portable one at a time, as
// every machine can. Both give the very same pixels.
enum class TurnMethod { Fastest, Portable };
bool TurnPictureInto(SDL_Surface* source, float degrees, Uint32* pixels, int pitch, TurnMethod method = TurnMethod::Fastest);

// TurnPicture's pixels laid straight onto `target` (32 bits a pixel, red, green and blue where
// the source has them) with their top-left at (x, y), only inside `clip`, each blended over what
// is there as SDL blends a picture by its alpha where it blends with MMX (so on x86 the very
// pixels a turned picture copied with SDL_BLENDMODE_BLEND gives): one pass for the turn and the
// copy, with no picture of its own between them. False, with nothing drawn, when the formats do
// not fit.
bool BlendTurnedPicture(SDL_Surface* source, float degrees, SDL_Surface* target, int x, int y, const SDL_Rect& clip);

}  // namespace sdl
