#pragma once
// Labels on the renderer. Text is rasterised at the size it has on the real output, not on the
// 1080×1920 canvas, so it stays sharp however large the window is. Rasterised runs are kept
// (white, and tinted when drawn, so a fading label reuses one texture) until a painted frame no
// longer shows them.
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/common/DrawList.h"
#include "platform/sdl/FontFinder.h"

namespace eng {
class Log;
}

namespace sdl {

class TextPainter {
public:
    TextPainter(SDL_Renderer* renderer, FontFiles files, eng::Log& log);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // `pixelsPerUnit` is output pixels per canvas unit.
    void Draw(const common::DrawItem& item, float pixelsPerUnit);
    // After each painted frame.
    void DropUnused();
    std::size_t CachedTextures() const { return runs_.size(); }

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool used = false;
    };
    struct FontEntry {
        TTF_Font* font = nullptr;
        bool used = false;
    };
    TTF_Font* Font(bool bold, int pixels);
    Raster* Rasterise(const std::string& text, int pixels, bool bold);
    void Complain(const std::string& what);

    SDL_Renderer* renderer_;
    FontFiles files_;
    eng::Log& log_;
    bool ready_ = false;
    bool complained_ = false;
    std::map<std::pair<bool, int>, FontEntry> fonts_;
    std::map<std::tuple<std::string, int, bool>, Raster> runs_;
};

}  // namespace sdl
