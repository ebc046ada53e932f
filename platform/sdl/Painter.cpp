#include "platform/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "engine/log/Log.h"
#include "engine/ui/Ui.h"

namespace sdl {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The four sides of an item's border, never thinner than one screen pixel (`pixel` canvas units),
// so that a grid of small cells keeps every line. Upright only: the border ignores the angle.
void PaintOutline(SDL_Renderer* renderer, const common::DrawItem& item, float pixel) {
    const float t = std::min(std::max(item.outlineWidth, pixel), std::min(item.w, item.h) / 2);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Channel(item.outline.r), Channel(item.outline.g), Channel(item.outline.b),
                           Channel(item.outline.a));
    const SDL_FRect sides[4] = {{item.x, item.y, item.w, t},
                                {item.x, item.y + item.h - t, item.w, t},
                                {item.x, item.y + t, t, item.h - 2 * t},
                                {item.x + item.w - t, item.y + t, t, item.h - 2 * t}};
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

    // A hair over one pixel, so that rounding never takes a side down to none.
    const float pixel = 1.01f / pixelsPerUnit;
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
        if (item.outline.a > 0) PaintOutline(renderer_, item, pixel);
    }
}

}  // namespace sdl
