#pragma once
// The game's window and its renderer. The renderer's logical size is the 1080×1920 canvas, so
// the canvas keeps its shape at any window size, with black bars beside or above it.
#include <filesystem>
#include <stdexcept>

#include <SDL.h>

#include "engine/core/Math.h"

namespace sdl {

struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DesktopWindow {
public:
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

    // Needs SDL's video started. Throws WindowError with SDL's reason. `icon` may be missing.
    DesktopWindow(const std::filesystem::path& icon, bool fullscreen);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    void ToggleFullscreen();
    bool fullscreen() const;

    // Window coordinates → canvas units, origin bottom-left, y up.
    eng::Vec2 WindowToCanvas(float x, float y) const;
    // A finger's place, 0..1 across the window → canvas units, y up.
    eng::Vec2 FingerToCanvas(float x, float y) const;

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace sdl
