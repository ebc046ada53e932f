#include "platform/sdl/DesktopWindow.h"

#include <string>

#include <SDL_image.h>

#include "engine/ui/Ui.h"

namespace sdl {

DesktopWindow::DesktopWindow(const std::filesystem::path& icon, bool fullscreen) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("cellfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight, flags);
    if (!window_) throw WindowError(std::string("the window could not be opened: ") + SDL_GetError());

    std::error_code ec;
    if (std::filesystem::is_regular_file(icon, ec))
        if (SDL_Surface* picture = IMG_Load(icon.string().c_str())) {
            SDL_SetWindowIcon(window_, picture);
            SDL_FreeSurface(picture);
        }

    // No vsync: the loop sleeps until its next frame, and draws only frames that changed.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw WindowError("the window has no renderer: " + why);
    }
    SetCanvas({eng::kCanvasWidth, eng::kCanvasHeight});
}

void DesktopWindow::SetCanvas(eng::Vec2 canvas) {
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(canvas.x), static_cast<int>(canvas.y));
}

void DesktopWindow::Size(int& width, int& height) const {
    // The drawable itself: without a window manager a full-screen request may leave the window as it was.
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
}

DesktopWindow::~DesktopWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool DesktopWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void DesktopWindow::ToggleFullscreen() { SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

eng::Vec2 DesktopWindow::MouseToCanvas(float x, float y, eng::Vec2 canvas) { return {x, canvas.y - y}; }

eng::Vec2 DesktopWindow::FingerToCanvas(float x, float y, eng::Vec2 canvas) { return {x * canvas.x, (1 - y) * canvas.y}; }

}  // namespace sdl
