/*
 * Copies the renderer's output into a surface of the same size and writes that as a PNG; a failed
 * size query, allocation, read or write returns false with the library's message in `why`.
 */
#include "platform/sdl/WindowPicture.h"

#include <memory>

#include <SDL_image.h>

namespace sdl {

bool SaveRendererPicture(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& why) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        why = SDL_GetError();
        return false;
    }
    // The same format is named again in the read below, and the two must match: 32 bits a pixel,
    // no alpha.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
    if (!picture) {
        why = SDL_GetError();
        return false;
    }
    // Read in output pixels: the logical size would leave the bars out and scale the rest.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, picture->pixels, picture->pitch);
    // The message is taken before another SDL call can replace it, and the return waits until the
    // logical size is back.
    if (read != 0) why = SDL_GetError();
    SDL_RenderSetLogicalSize(renderer, logicalW, logicalH);
    if (read != 0) return false;
    if (IMG_SavePNG(picture.get(), file.string().c_str()) != 0) {
        why = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace sdl
