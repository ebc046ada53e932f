#include "platform/sdl/TextPainter.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "engine/log/Log.h"
#include "platform/common/TextLayout.h"
#include "platform/sdl/ColorChannel.h"

namespace sdl {
namespace {

// Whole output pixels keep glyph edges where the rasteriser put them.
float Snap(float canvas, float pixelsPerUnit) { return std::round(canvas * pixelsPerUnit) / pixelsPerUnit; }

// Past this a run would only fail to become a texture.
constexpr int kMaxPixels = 1024;

constexpr std::size_t kKeptFonts = 8;

}  // namespace

TextPainter::TextPainter(SDL_Renderer* renderer, FontFiles files, eng::Log& log)
    : renderer_(renderer), files_(std::move(files)), log_(log) {
    // Either early return leaves ready_ false, and Place then does nothing: Draw paints no label
    // and Bounds answers an empty rectangle.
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

// The textures belong to renderer_, so the painter has to be destroyed before it. Fonts are closed
// before TTF_Quit, which runs only if TTF_Init succeeded.
TextPainter::~TextPainter() {
    for (auto& [key, raster] : runs_)
        if (raster.texture) SDL_DestroyTexture(raster.texture);
    for (auto& [key, entry] : fonts_) TTF_CloseFont(entry.font);
    if (ready_) TTF_Quit();
}

// One message per painter: a label failing on every paint would otherwise fill the log. Later
// failures of another kind stay unreported too.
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
        // Without a bold file, bold text is drawn with the regular one, under its own bold key.
        const std::string& file = bold && !files_.bold.empty() ? files_.bold : files_.regular;
        entry.font = TTF_OpenFont(file.c_str(), pixels);
        if (!entry.font) Complain(file + ": cannot be opened as a font: " + TTF_GetError());
    }
    return entry.font;
}

TextPainter::Raster* TextPainter::Rasterise(const std::string& text, int pixels, bool bold) {
    // A run that fails keeps its entry with a null texture, so it is not rasterised again until
    // DropUnused removes that entry.
    auto [it, fresh] = runs_.try_emplace({text, pixels, bold});
    Raster& raster = it->second;
    raster.usedIn = paint_;
    if (!fresh) return raster.texture ? &raster : nullptr;
    TTF_Font* font = Font(bold, pixels);
    if (!font) return nullptr;
    // Rasterised in white, because Draw multiplies the texture by the label's colour; one texture
    // serves every colour.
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

TextPainter::Layout* TextPainter::LayOut(const common::DrawItem& item, float pixelsPerUnit) {
    auto it = layouts_.find(LayoutKeyView{item.text, item.fontSize, item.bold, pixelsPerUnit});
    const bool fresh = it == layouts_.end();
    if (fresh) it = layouts_.emplace(LayoutKey{item.text, item.fontSize, item.bold, pixelsPerUnit}, Layout{}).first;
    Layout& layout = it->second;
    layout.usedIn = paint_;
    if (!fresh) {
        // The runs a layout points at are kept while it is in use.
        for (Line& line : layout.lines)
            for (Placed& run : line.runs) run.raster->usedIn = paint_;
        return &layout;
    }
    // At 40 pixels per unit a size of 0.5 becomes 20 pixels, and a size of 30 would be 1200 and is
    // held at 1024.
    const auto pixelsOf = [&](float size) { return std::clamp(static_cast<int>(std::lround(size * pixelsPerUnit)), 1, kMaxPixels); };
    for (const common::TextLine& source : common::LayoutRichText(item.text, item.fontSize)) {
        Line line;
        // The line starts with the metrics of its own size, so a line without runs still takes up
        // height.
        if (TTF_Font* font = Font(item.bold, pixelsOf(source.size))) {
            line.ascent = TTF_FontAscent(font);
            line.skip = TTF_FontLineSkip(font);
        }
        for (const common::TextRun& run : source.runs) {
            TTF_Font* font = Font(item.bold, pixelsOf(run.size));
            Raster* raster = font ? Rasterise(run.text, pixelsOf(run.size), item.bold) : nullptr;
            // A run that cannot be drawn is left out, and the rest of its line closes up.
            if (!raster) continue;
            line.runs.push_back({raster, TTF_FontAscent(font)});
            line.width += raster->w;
            line.ascent = std::max(line.ascent, TTF_FontAscent(font));
            line.skip = std::max(line.skip, TTF_FontLineSkip(font));
        }
        layout.total += line.skip;
        layout.lines.push_back(std::move(line));
    }
    return &layout;
}

template <typename Each>
void TextPainter::Place(const common::DrawItem& item, float pixelsPerUnit, Each each) {
    if (!ready_ || pixelsPerUnit <= 0) return;
    const Layout* layout = LayOut(item, pixelsPerUnit);
    // Half a pixel over: a renderer that rounds the size down to whole pixels keeps it whole.
    const float slack = wholePixels_ ? 0.5f : 0.0f;
    // Centres the block of lines vertically. With y 2, h 1 and 20 pixels of lines at 40 per unit,
    // the block is 0.5 high and starts at 2.25. Text taller than the item sticks out equally above
    // and below.
    float top = item.y + (item.h - static_cast<float>(layout->total) / pixelsPerUnit) / 2;
    for (const Line& line : layout->lines) {
        const float width = static_cast<float>(line.width) / pixelsPerUnit;
        float x = item.x;
        if (item.align == common::TextAlign::Center) x += (item.w - width) / 2;
        else if (item.align == common::TextAlign::Right) x += item.w - width;
        x = Snap(x, pixelsPerUnit);
        const float baseline = top + static_cast<float>(line.ascent) / pixelsPerUnit;
        for (const Placed& run : line.runs) {
            const float w = static_cast<float>(run.raster->w) / pixelsPerUnit;
            // Runs of different sizes share the baseline: in a line of ascent 15, a run of ascent
            // 10 starts 5 pixels below the line's top.
            const SDL_FRect dst{x, Snap(baseline - static_cast<float>(run.ascent) / pixelsPerUnit, pixelsPerUnit),
                                (static_cast<float>(run.raster->w) + slack) / pixelsPerUnit,
                                (static_cast<float>(run.raster->h) + slack) / pixelsPerUnit};
            each(*run.raster, dst);
            // Advances by the width without the slack, so the next run starts on a whole pixel and
            // no gaps build up.
            x += w;
        }
        top += static_cast<float>(line.skip) / pixelsPerUnit;
    }
}

void TextPainter::Draw(const common::DrawItem& item, float pixelsPerUnit) {
    const Uint8 r = Channel(item.color.r), g = Channel(item.color.g), b = Channel(item.color.b), a = Channel(item.color.a);
    Place(item, pixelsPerUnit, [&](const Raster& raster, const SDL_FRect& dst) {
        // Set before each copy, since labels of other colours may share this texture.
        SDL_SetTextureColorMod(raster.texture, r, g, b);
        SDL_SetTextureAlphaMod(raster.texture, a);
        SDL_RenderCopyF(renderer_, raster.texture, nullptr, &dst);
    });
}

SDL_FRect TextPainter::Bounds(const common::DrawItem& item, float pixelsPerUnit) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first rectangle sets the bounds; starting from zeros would stretch them to the canvas
    // origin. With nothing placed, the result is all zeros.
    bool any = false;
    Place(item, pixelsPerUnit, [&](const Raster&, const SDL_FRect& dst) {
        x0 = any ? std::min(x0, dst.x) : dst.x;
        y0 = any ? std::min(y0, dst.y) : dst.y;
        x1 = any ? std::max(x1, dst.x + dst.w) : dst.x + dst.w;
        y1 = any ? std::max(y1, dst.y + dst.h) : dst.y + dst.h;
        any = true;
    });
    return {x0, y0, x1 - x0, y1 - y0};
}

void TextPainter::DropUnused() {
    // Layouts go before the runs they point at. One that stays has stamped its runs with the same
    // paint, so none of its pointers is left dangling.
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it->second.usedIn == paint_) {
            ++it;
        } else {
            it = layouts_.erase(it);
        }
    }
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->second.usedIn == paint_) {
            ++it;
        } else {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = runs_.erase(it);
        }
    }
    // Laid-out labels need no font; the few sizes in use stay open for the next new text.
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // The count is read anew at each step: with ten fonts open and three used, two unused ones
        // are closed and eight stay. The mark is cleared for the next round.
        if (it->second.used || fonts_.size() <= kKeptFonts) {
            it->second.used = false;
            ++it;
        } else {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        }
    }
}

}  // namespace sdl
