#pragma once
// The game's window and its renderer. The renderer's logical size is the layout's canvas (1080×1920
// portrait, or the landscape one, grown to the window's shape), so the picture fills the window.
#include <filesystem>
#include <stdexcept>
#include <string>

#include <SDL.h>

#include "engine/core/Math.h"
#include "platform/sdl/RendererChoice.h"

namespace sdl {

struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DesktopWindow {
public:
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;
    // The largest side the window may take: a software framebuffer of 32767 x 32767 overflows
    // SDL's size arithmetic, and no screen is this large.
    static constexpr int kLargestSide = 16384;

    // Needs SDL's video started. Throws WindowError with SDL's reason. `icon` may be missing.
    // An accelerated renderer that cannot be made falls back to the software one unless forced.
    DesktopWindow(const std::filesystem::path& icon, bool fullscreen, const RendererChoice& renderer = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // SDL's name for the renderer in use ("software", "opengl", ...).
    std::string rendererName() const;
    void ToggleFullscreen();
    bool fullscreen() const;
    // The canvas the layout shows, in units; the renderer scales it onto the window.
    void SetCanvas(eng::Vec2 canvas);
    // The window's size in pixels, which picks the layout.
    void Size(int& width, int& height) const;

    // Where the mouse and fingers are, in canvas units with y up. SDL's renderer has already
    // moved the events' coordinates onto its logical size (the mouse in canvas units with y
    // down, fingers as 0..1 across the canvas), so a second window-to-logical conversion would
    // scale them twice; only the y axis is left to turn.
    static eng::Vec2 MouseToCanvas(float x, float y, eng::Vec2 canvas = {1080, 1920});
    static eng::Vec2 FingerToCanvas(float x, float y, eng::Vec2 canvas = {1080, 1920});

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace sdl
