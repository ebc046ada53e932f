#pragma once
// Draws a frame's draw list on the renderer and shows it. Pictures are loaded once per file and
// kept for the run; a picture without a file, or one that will not load, is a box in its colour.
#include <map>
#include <string>

#include <SDL.h>

#include "platform/common/DrawList.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/TextPainter.h"

namespace eng {
class Log;
}

namespace sdl {

class Painter {
public:
    Painter(SDL_Renderer* renderer, eng::Log& log, FontFiles fonts);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears, draws every item back to front, and presents.
    void Paint(const common::DrawList& list);
    // The same without presenting, for a picture read back before it is shown.
    void Draw(const common::DrawList& list);
    const TextPainter& text() const { return text_; }

private:
    SDL_Texture* Picture(const eng::SpriteAsset* sprite);

    SDL_Renderer* renderer_;
    eng::Log& log_;
    SDL_Texture* white_ = nullptr;
    std::map<std::string, SDL_Texture*> pictures_;  // by file; null: it would not load
    TextPainter text_;
};

}  // namespace sdl
