#include "platform/sdl/DesktopWindow.h"

#include <string>

#include <SDL_image.h>

#include "engine/ui/Ui.h"

namespace sdl {

namespace {

// The software renderer on the window's own framebuffer: without the second hint SDL puts the
// software renderer's picture on an OpenGL texture, which loads the very OpenGL it avoids.
void PreferSoftwareRendering() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// In a browser the window is the page's canvas, and SDL's WebGL renderer makes the window again,
// canvas and all, when it was not opened for OpenGL: each new canvas size costs the page a new
// drawing buffer. A desktop window is opened as before.
Uint32 RendererWindowFlags(RendererKind kind) {
#ifdef __EMSCRIPTEN__
    return kind == RendererKind::Accelerated ? SDL_WINDOW_OPENGL : 0;
#else
    (void)kind;
    return 0;
#endif
}

SDL_Window* OpenWindow(bool fullscreen, bool highDpi, Uint32 rendererFlags) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | rendererFlags;
    if (highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("cellfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          DesktopWindow::kDefaultWidth, DesktopWindow::kDefaultHeight, flags);
    if (!window) throw WindowError(std::string("the window could not be opened: ") + SDL_GetError());
    // A window manager keeps to this; a resize that does not is taken back (EventFeeder).
    SDL_SetWindowMaximumSize(window, DesktopWindow::kLargestSide, DesktopWindow::kLargestSide);
    return window;
}

// In a browser a high-DPI canvas holds the device pixel ratio times its CSS size in pixels, and
// only the WebGL renderer draws all of them: the software renderer's framebuffer keeps the CSS
// size and would fill the canvas's top-left corner. Software drawing there asks for no high DPI
// (a canvas of CSS pixels, stretched by the browser). A desktop window is the same either way.
bool HighDpiFor(RendererKind kind) {
#ifdef __EMSCRIPTEN__
    return kind == RendererKind::Accelerated;
#else
    (void)kind;
    return true;
#endif
}

}  // namespace

DesktopWindow::DesktopWindow(const std::filesystem::path& icon, bool fullscreen, const RendererChoice& renderer) {
    if (renderer.kind == RendererKind::Software) PreferSoftwareRendering();
    window_ = OpenWindow(fullscreen, HighDpiFor(renderer.kind), RendererWindowFlags(renderer.kind));

    // No vsync: the loop sleeps until its next frame, and draws only frames that changed.
    if (renderer.kind == RendererKind::Accelerated) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_ && renderer.forced) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            throw WindowError("there is no accelerated renderer (" + why + "); --renderer software draws without one");
        }
        if (!renderer_) {
            PreferSoftwareRendering();
            if (HighDpiFor(RendererKind::Accelerated) != HighDpiFor(RendererKind::Software) ||
                RendererWindowFlags(RendererKind::Accelerated) != RendererWindowFlags(RendererKind::Software)) {
                SDL_DestroyWindow(window_);
                window_ = OpenWindow(fullscreen, HighDpiFor(RendererKind::Software), RendererWindowFlags(RendererKind::Software));
            }
        }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw WindowError("the window has no renderer: " + why);
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(icon, ec))
        if (SDL_Surface* picture = IMG_Load(icon.string().c_str())) {
            SDL_SetWindowIcon(window_, picture);
            SDL_FreeSurface(picture);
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

std::string DesktopWindow::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
}

bool DesktopWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void DesktopWindow::ToggleFullscreen() { SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

eng::Vec2 DesktopWindow::MouseToCanvas(float x, float y, eng::Vec2 canvas) { return {x, canvas.y - y}; }

eng::Vec2 DesktopWindow::FingerToCanvas(float x, float y, eng::Vec2 canvas) { return {x * canvas.x, (1 - y) * canvas.y}; }

}  // namespace sdl
