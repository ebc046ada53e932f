#include "platform/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "engine/log/Log.h"
#include "engine/ui/Ui.h"

namespace sdl {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The four sides of an item's border, never thinner than one screen pixel, on whole screen
// pixels (`ppu` pixels a canvas unit): a grid of small cells keeps every line, and the software
// and the accelerated renderer fill the very same pixels. Upright only: the border ignores the
// angle.
void PaintOutline(SDL_Renderer* renderer, const common::DrawItem& item, float ppu) {
    const auto snap = [ppu](float v) { return std::round(v * ppu) / ppu; };
    const float x0 = snap(item.x), y0 = snap(item.y), x1 = snap(item.x + item.w), y1 = snap(item.y + item.h);
    const float w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    const float t = std::min(std::max(std::round(item.outlineWidth * ppu), 1.0f) / ppu, std::min(w, h) / 2);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Channel(item.outline.r), Channel(item.outline.g), Channel(item.outline.b),
                           Channel(item.outline.a));
    const SDL_FRect sides[4] = {{x0, y0, w, t}, {x0, y1 - t, w, t}, {x0, y0 + t, t, h - 2 * t}, {x1 - t, y0 + t, t, h - 2 * t}};
    SDL_RenderFillRectsF(renderer, sides, 4);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, eng::Log& log, FontFiles fonts)
    : renderer_(renderer), log_(log), text_(renderer, std::move(fonts), log) {
    // Filled boxes are a white picture tinted, so they rotate and fade like any other.
    constexpr int kSide = 4;
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (white_) {
        Uint32 pixels[kSide * kSide];
        std::fill(std::begin(pixels), std::end(pixels), 0xFFFFFFFFu);
        SDL_UpdateTexture(white_, nullptr, pixels, kSide * static_cast<int>(sizeof(Uint32)));
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    } else {
        log_.Write(std::string("desktop: filled boxes cannot be drawn: ") + SDL_GetError());
    }
}

Painter::~Painter() {
    for (auto& [file, texture] : pictures_)
        if (texture) SDL_DestroyTexture(texture);
    if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* Painter::Picture(const eng::SpriteAsset* sprite) {
    if (!sprite || sprite->path.empty()) return white_;
    const std::string file = sprite->path.string();
    auto [it, fresh] = pictures_.try_emplace(file, nullptr);
    if (fresh) {
        it->second = IMG_LoadTexture(renderer_, file.c_str());
        if (it->second) SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
        else log_.Write("desktop: " + file + ": cannot be loaded (" + IMG_GetError() + "); drawn as a plain box");
    }
    return it->second ? it->second : white_;
}

void Painter::Paint(const common::DrawList& list) {
    Draw(list);
    SDL_RenderPresent(renderer_);
    text_.DropUnused();
}

void Painter::Draw(const common::DrawList& list) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the whole window, bars included
    SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g), Channel(list.background.b), 255);
    const SDL_FRect canvas{0, 0, list.canvas.x, list.canvas.y};
    SDL_RenderFillRectF(renderer_, &canvas);

    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const float pixelsPerUnit = scaleY > 0 ? scaleY : 1;

    for (const common::DrawItem& item : list.items) {
        if (item.w <= 0 || item.h <= 0) continue;
        if (item.kind == common::DrawKind::Text) {
            if (item.color.a > 0) text_.Draw(item, pixelsPerUnit);
            continue;
        }
        SDL_Texture* texture = item.color.a > 0 ? Picture(item.sprite) : nullptr;
        if (texture) {
            SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
            const SDL_FRect dst{item.x, item.y, item.w, item.h};
            SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, item.angle, nullptr, SDL_FLIP_NONE);
        }
        if (item.outline.a > 0) PaintOutline(renderer_, item, pixelsPerUnit);
    }
}

}  // namespace sdl
