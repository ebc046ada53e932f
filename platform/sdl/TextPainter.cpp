#include "platform/sdl/TextPainter.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "engine/log/Log.h"
#include "platform/common/TextLayout.h"

namespace sdl {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Whole output pixels keep glyph edges where the rasteriser put them.
float Snap(float canvas, float pixelsPerUnit) { return std::round(canvas * pixelsPerUnit) / pixelsPerUnit; }

// Past this a run would only fail to become a texture.
constexpr int kMaxPixels = 1024;

}  // namespace

TextPainter::TextPainter(SDL_Renderer* renderer, FontFiles files, eng::Log& log)
    : renderer_(renderer), files_(std::move(files)), log_(log) {
    if (files_.regular.empty()) {
        Complain("no DejaVu Sans font was found (fontconfig or /usr/share/fonts/truetype/dejavu/); labels are not drawn");
        return;
    }
    if (TTF_Init() != 0) {
        Complain(std::string("the font library did not start: ") + TTF_GetError());
        return;
    }
    ready_ = true;
}

TextPainter::~TextPainter() {
    for (auto& [key, raster] : runs_)
        if (raster.texture) SDL_DestroyTexture(raster.texture);
    for (auto& [key, entry] : fonts_) TTF_CloseFont(entry.font);
    if (ready_) TTF_Quit();
}

void TextPainter::Complain(const std::string& what) {
    if (complained_) return;
    complained_ = true;
    log_.Write("desktop: " + what);
    // The player sees a game without labels and should learn why, as with a missing sound device.
    std::cerr << "cellfall: desktop: " << what << '\n';
}

TTF_Font* TextPainter::Font(bool bold, int pixels) {
    auto& entry = fonts_[{bold, pixels}];
    entry.used = true;
    if (!entry.font) {
        const std::string& file = bold && !files_.bold.empty() ? files_.bold : files_.regular;
        entry.font = TTF_OpenFont(file.c_str(), pixels);
        if (!entry.font) Complain(file + ": cannot be opened as a font: " + TTF_GetError());
    }
    return entry.font;
}

TextPainter::Raster* TextPainter::Rasterise(const std::string& text, int pixels, bool bold) {
    auto [it, fresh] = runs_.try_emplace({text, pixels, bold});
    Raster& raster = it->second;
    raster.used = true;
    if (!fresh) return raster.texture ? &raster : nullptr;
    TTF_Font* font = Font(bold, pixels);
    if (!font) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        Complain("a label could not be drawn: " + std::string(TTF_GetError()));
        return nullptr;
    }
    raster.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    raster.w = surface->w;
    raster.h = surface->h;
    SDL_FreeSurface(surface);
    if (!raster.texture) {
        Complain("a label could not become a texture: " + std::string(SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(raster.texture, SDL_BLENDMODE_BLEND);
    return &raster;
}

void TextPainter::Draw(const common::DrawItem& item, float pixelsPerUnit) {
    if (!ready_ || pixelsPerUnit <= 0) return;
    struct Placed {
        Raster* raster;
        TTF_Font* font;
    };
    struct Line {
        std::vector<Placed> runs;
        int width = 0, ascent = 0, skip = 0;
    };
    std::vector<Line> lines;
    int total = 0;
    const auto pixelsOf = [&](float size) { return std::clamp(static_cast<int>(std::lround(size * pixelsPerUnit)), 1, kMaxPixels); };
    for (const common::TextLine& source : common::LayoutRichText(item.text, item.fontSize)) {
        Line line;
        if (TTF_Font* font = Font(item.bold, pixelsOf(source.size))) {
            line.ascent = TTF_FontAscent(font);
            line.skip = TTF_FontLineSkip(font);
        }
        for (const common::TextRun& run : source.runs) {
            TTF_Font* font = Font(item.bold, pixelsOf(run.size));
            Raster* raster = font ? Rasterise(run.text, pixelsOf(run.size), item.bold) : nullptr;
            if (!raster) continue;
            line.runs.push_back({raster, font});
            line.width += raster->w;
            line.ascent = std::max(line.ascent, TTF_FontAscent(font));
            line.skip = std::max(line.skip, TTF_FontLineSkip(font));
        }
        total += line.skip;
        lines.push_back(std::move(line));
    }

    const Uint8 r = Channel(item.color.r), g = Channel(item.color.g), b = Channel(item.color.b), a = Channel(item.color.a);
    float top = item.y + (item.h - static_cast<float>(total) / pixelsPerUnit) / 2;
    for (const Line& line : lines) {
        const float width = static_cast<float>(line.width) / pixelsPerUnit;
        float x = item.x;
        if (item.align == common::TextAlign::Center) x += (item.w - width) / 2;
        else if (item.align == common::TextAlign::Right) x += item.w - width;
        x = Snap(x, pixelsPerUnit);
        const float baseline = top + static_cast<float>(line.ascent) / pixelsPerUnit;
        for (const Placed& run : line.runs) {
            const float w = static_cast<float>(run.raster->w) / pixelsPerUnit;
            const SDL_FRect dst{x, Snap(baseline - static_cast<float>(TTF_FontAscent(run.font)) / pixelsPerUnit, pixelsPerUnit), w,
                                static_cast<float>(run.raster->h) / pixelsPerUnit};
            SDL_SetTextureColorMod(run.raster->texture, r, g, b);
            SDL_SetTextureAlphaMod(run.raster->texture, a);
            SDL_RenderCopyF(renderer_, run.raster->texture, nullptr, &dst);
            x += w;
        }
        top += static_cast<float>(line.skip) / pixelsPerUnit;
    }
}

void TextPainter::DropUnused() {
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = runs_.erase(it);
        }
    }
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        }
    }
}

}  // namespace sdl
