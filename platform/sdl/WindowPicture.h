#pragma once
// The window's picture as a PNG file, read back from the renderer after drawing and before
// presenting (once presented, an OpenGL back buffer holds nothing defined).
#include <filesystem>
#include <string>

#include <SDL.h>

namespace sdl {

// The whole window, bars included, at the window's pixel size. False with SDL's reason in `why`.
bool SaveRendererPicture(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& why);

}  // namespace sdl
