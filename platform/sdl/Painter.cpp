#include "platform/sdl/Painter.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "engine/log/Log.h"
#include "engine/ui/Ui.h"
#include "platform/common/DrawListDiff.h"
#include "platform/common/MemoryPrefetch.h"
#include "platform/sdl/ColorChannel.h"
#include "platform/sdl/TurnedPicture.h"

namespace sdl {
namespace {

// Around each changed item: its edge's smoothing, the border's snap to whole pixels and the
// rotated picture's rounding all stay within this many pixels of the item's box.
constexpr int kEdgePixels = 3;
// Changed rectangles this close are painted as one; at most this many are painted a frame.
constexpr int kMergeGap = 16;
constexpr std::size_t kMostRects = 6;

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

// A canvas rectangle as output pixels from the canvas's corner, grown by `edge` pixels.
common::PixelRect ToPixels(float x, float y, float w, float h, float scale, int edge) {
    return {static_cast<int>(std::floor(x * scale)) - edge, static_cast<int>(std::floor(y * scale)) - edge,
            static_cast<int>(std::ceil((x + w) * scale)) + edge, static_cast<int>(std::ceil((y + h) * scale)) + edge};
}

// Where the renderer's rounding puts a copy whose edge is `grow` pixels before the canvas
// position's pixel: given a quarter pixel inside, so that its rounding down lands on that pixel.
float CopyEdge(float canvas, int grow, float scale) {
    const int pixel = static_cast<int>(canvas * scale) - grow;  // the renderer's rounding
    return (static_cast<float>(pixel) + (pixel >= 0 ? 0.25f : -0.25f)) / scale;
}

// Whether SDL places the canvas in the window as CanvasOnWindow works it out: letterboxed, at
// any scale. The game sets neither of the other ways; a player's environment may ask for one.
bool LetterboxedAtAnyScale(SDL_Renderer* renderer) {
    const char* mode = SDL_GetHint(SDL_HINT_RENDER_LOGICAL_SIZE_MODE);
    return !SDL_RenderGetIntegerScale(renderer) && !(mode && (*mode == '1' || SDL_strcasecmp(mode, "overscan") == 0));
}

// Where the software renderer puts the canvas in the window, in window pixels: SDL keeps it in
// pixels but gives it out in canvas units only, rounded, so it is worked out here as SDL works
// it out from the logical size (SDL_RenderSetLogicalSize), letterboxed at any scale.
bool CanvasOnWindow(SDL_Renderer* renderer, SDL_Rect& viewport) {
    int w = 0, h = 0, logicalW = 0, logicalH = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    viewport = {0, 0, w, h};
    if (logicalW == 0 || logicalH == 0) return true;
    float scale = 1, unused = 1;
    SDL_RenderGetScale(renderer, &scale, &unused);
    const float want = static_cast<float>(logicalW) / static_cast<float>(logicalH), real = static_cast<float>(w) / static_cast<float>(h);
    if (std::fabs(want - real) < 0.0001f) return true;
    if (want > real) {
        viewport.h = static_cast<int>(std::floor(static_cast<float>(logicalH) * scale));
        viewport.y = (h - viewport.h) / 2;
    } else {
        viewport.w = static_cast<int>(std::floor(static_cast<float>(logicalW) * scale));
        viewport.x = (w - viewport.w) / 2;
    }
    return true;
}

// Whether SDL blends a picture by its alpha with MMX here, which BlendTurnedPicture's pixels
// are the very pixels of.
bool BlendsAsTurnedPictures() {
#if defined(__x86_64__) || defined(__i386__)
    return SDL_HasMMX();
#else
    return false;
#endif
}

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "software";
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, eng::Log& log, FontFiles fonts)
    : renderer_(renderer),
      window_(SDL_RenderGetWindow(renderer)),
      log_(log),
      software_(IsSoftware(renderer)),
      partial_(software_),
      canLayTurned_(software_ && BlendsAsTurnedPictures() && LetterboxedAtAnyScale(renderer)),
      layTurned_(canLayTurned_),
      scaled_(renderer, log),
      text_(renderer, std::move(fonts), log) {
    text_.SetWholePixelRuns(software_);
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

Painter::Output Painter::CurrentOutput() const {
    Output out;
    SDL_GetRendererOutputSize(renderer_, &out.w, &out.h);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    out.scale = scaleY > 0 ? scaleY : 1;
    return out;
}

common::PixelRect Painter::Bounds(const common::DrawItem& item, float scale) {
    if (item.w <= 0 || item.h <= 0) return {};
    if (item.kind == common::DrawKind::Text) {
        if (item.color.a <= 0) return {};
        const SDL_FRect r = text_.Bounds(item, scale);
        return r.w > 0 ? ToPixels(r.x, r.y, r.w, r.h, scale, kEdgePixels) : common::PixelRect{};
    }
    if (item.color.a <= 0 && item.outline.a <= 0) return {};
    if (item.angle == 0) return ToPixels(item.x, item.y, item.w, item.h, scale, kEdgePixels);
    // The turned box's bounding box, about its centre.
    const float turn = item.angle * static_cast<float>(M_PI) / 180.0f;
    const float c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
    const float w = item.w * c + item.h * s, h = item.w * s + item.h * c;
    return ToPixels(item.x + (item.w - w) / 2, item.y + (item.h - h) / 2, w, h, scale, kEdgePixels);
}

void Painter::DrawItem(const common::DrawItem& item, float scale) {
    if (item.w <= 0 || item.h <= 0) return;
    if (item.kind == common::DrawKind::Text) {
        if (item.color.a > 0) text_.Draw(item, scale);
        return;
    }
    if (item.color.a > 0) {
        SDL_Texture* texture = nullptr;
        SDL_FRect dst{item.x, item.y, item.w, item.h};
        if (software_ && item.sprite && !item.sprite->path.empty()) {
            // The size the renderer would round the copy to, scaled once; given with half a pixel
            // over, so that the renderer's rounding down lands on that size and copies unscaled.
            const int w = static_cast<int>(item.w * scale), h = static_cast<int>(item.h * scale);
            if (w <= 0 || h <= 0) return;
            int turnedW = 0, turnedH = 0;
            if (item.angle != 0 && LayTurned(item, w, h, scale)) {
                if (item.outline.a > 0) PaintOutline(renderer_, item, scale);
                return;
            }
            if (item.angle != 0 && (texture = scaled_.Turned(*item.sprite, w, h, item.angle, turnedW, turnedH))) {
                // Already turned: copied upright, centred where the upright picture would be.
                const SDL_FRect turned{CopyEdge(item.x, (turnedW - w) / 2, scale), CopyEdge(item.y, (turnedH - h) / 2, scale),
                                       (static_cast<float>(turnedW) + 0.5f) / scale, (static_cast<float>(turnedH) + 0.5f) / scale};
                SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
                SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
                const SDL_Rect part{0, 0, turnedW, turnedH};
                SDL_RenderCopyF(renderer_, texture, &part, &turned);
                if (item.outline.a > 0) PaintOutline(renderer_, item, scale);
                return;
            }
            texture = scaled_.At(*item.sprite, w, h);
            if (texture) {
                dst.w = (static_cast<float>(w) + 0.5f) / scale;
                dst.h = (static_cast<float>(h) + 0.5f) / scale;
            }
        }
        // A file that will not load is a plain box, as on the other path (and said once).
        if (!texture) texture = item.sprite && scaled_.WillNotLoad(*item.sprite) ? white_ : Picture(item.sprite);
        if (texture) {
            SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
            // About the item's own centre, not the half pixel wider copy's.
            const SDL_FPoint centre{item.w / 2, item.h / 2};
            SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, item.angle, &centre, SDL_FLIP_NONE);
        }
    }
    if (item.outline.a > 0) PaintOutline(renderer_, item, scale);
}

bool Painter::LayTurned(const common::DrawItem& item, int w, int h, float scale) {
    // Tinted or see-through, SDL blends another way: those take the copy.
    if (!layTurned_ || !window_ || Channel(item.color.r) != 255 || Channel(item.color.g) != 255 || Channel(item.color.b) != 255 ||
        Channel(item.color.a) != 255)
        return false;
    SDL_Rect viewport;
    if (!CanvasOnWindow(renderer_, viewport)) return false;
    SDL_Surface* upright = scaled_.Upright(*item.sprite, w, h);
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!upright || !target) return false;
    // The pixels the renderer's copy of the turned picture would cover (see DrawItem), and its
    // clip: the paint's clip rectangle in canvas units, as the renderer makes pixels of it.
    float scaleX = scale, scaleY = scale;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const SDL_Point turned = TurnedSize(w, h, item.angle);
    const int x = static_cast<int>(CopyEdge(item.x, (turned.x - w) / 2, scale) * scaleX) + viewport.x;
    const int y = static_cast<int>(CopyEdge(item.y, (turned.y - h) / 2, scale) * scaleY) + viewport.y;
    SDL_Rect clip = viewport;
    if (unitClip_) {
        const SDL_Rect cut{static_cast<int>(std::floor(static_cast<double>(unitClip_->x) * scaleX)) + viewport.x,
                           static_cast<int>(std::floor(static_cast<double>(unitClip_->y) * scaleY)) + viewport.y,
                           static_cast<int>(std::floor(static_cast<double>(unitClip_->w) * scaleX)),
                           static_cast<int>(std::floor(static_cast<double>(unitClip_->h) * scaleY))};
        if (!SDL_IntersectRect(&viewport, &cut, &clip)) return true;  // nothing of it shows
    }
    // What was asked for before it lies under it.
    SDL_RenderFlush(renderer_);
    if (!BlendTurnedPicture(upright, item.angle, target, x, y, clip)) return false;
    ++laidTurned_;
    return true;
}

void Painter::DrawAll(const common::DrawList& list, const std::vector<common::PixelRect>& bounds, const common::PixelRect* clip,
                      float scale) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (!clip) {
        // The whole window in the game's own colour: the canvas takes the window's shape, but a
        // window's odd pixel may still be left beside it.
        SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g), Channel(list.background.b), 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g), Channel(list.background.b), 255);
    const SDL_FRect canvas{0, 0, list.canvas.x, list.canvas.y};
    SDL_RenderFillRectF(renderer_, &canvas);
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (!clip || !common::Intersection(bounds[i], *clip).Empty()) DrawItem(list.items[i], scale);
}

common::PixelRect Painter::OnWindow(const common::PixelRect& r, const Output& out) const {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    const int ox = static_cast<int>(std::floor(static_cast<float>(viewport.x) * out.scale));
    const int oy = static_cast<int>(std::floor(static_cast<float>(viewport.y) * out.scale));
    const int slack = static_cast<int>(std::ceil(out.scale)) + 1;
    return common::Intersection({r.x0 + ox - slack, r.y0 + oy - slack, r.x1 + ox + slack, r.y1 + oy + slack}, {0, 0, out.w, out.h});
}

void Painter::PrefetchShown(const common::PixelRect& r, const Output& out) {
    // Only on a partial paint, whose window picture is there and of the size last painted; an
    // accelerated renderer's window has no surface to ask for.
    SDL_Surface* surface = window_ && software_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const common::PixelRect at = common::Intersection(OnWindow(r, out), {0, 0, surface->w, surface->h});
    if (at.Empty()) return;
    common::PrefetchRows(static_cast<const char*>(surface->pixels) + static_cast<std::ptrdiff_t>(at.y0) * surface->pitch + at.x0 * 4,
                         at.y1 - at.y0, (at.x1 - at.x0) * 4, surface->pitch, true);
}

void Painter::Show(const std::vector<common::PixelRect>& rects, const Output& out) {
    // An accelerated renderer shows its whole output, which kept what was not painted over.
    if (!window_ || !software_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // Only the repainted rectangles go to the screen. They are in pixels from the canvas's corner;
    // the canvas's place in the window is known in canvas units only, so each is shown a little
    // larger than painted, which shows unchanged pixels and costs nothing.
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> shown;
    for (const common::PixelRect& r : rects) {
        const common::PixelRect onScreen = OnWindow(r, out);
        if (!onScreen.Empty()) shown.push_back({onScreen.x0, onScreen.y0, onScreen.x1 - onScreen.x0, onScreen.y1 - onScreen.y0});
    }
    if (!shown.empty() && SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size())) != 0)
        SDL_RenderPresent(renderer_);  // no window surface after all: show it the usual way
}

std::vector<common::PixelRect> Painter::DrawWhole(const common::DrawList& list, const Output& out) {
    std::vector<common::PixelRect> bounds;
    if (partial_) {
        bounds.reserve(list.items.size());
        for (const common::DrawItem& item : list.items) bounds.push_back(Bounds(item, out.scale));
    }
    DrawAll(list, bounds, nullptr, out.scale);
    lastPainted_ = static_cast<long>(out.w) * out.h;
    shownOutput_ = out;
    whole_ = false;
    return bounds;
}

void Painter::Draw(const common::DrawList& list) {
    shownBounds_ = DrawWhole(list, CurrentOutput());
    shown_ = list;
}

void Painter::Paint(common::DrawList list) {
    text_.BeginPaint();
    const Output out = CurrentOutput();
    common::DrawListChange change;
    bool textGone = true;
    if (partial_ && !whole_ && out == shownOutput_) change = common::CompareDrawLists(shown_, list);
    else change.whole = true;
    if (change.whole) {
        shownBounds_ = DrawWhole(list, out);
        SDL_RenderPresent(renderer_);
    } else {
        // An item drawn as before lies where it lay: only the new ones are measured (a label's
        // place needs its layout).
        const std::vector<std::size_t> from = common::MatchedItems(change, list.items.size());
        std::vector<common::PixelRect> bounds(list.items.size());
        for (std::size_t j = 0; j < list.items.size(); ++j)
            bounds[j] = from[j] == common::kAdded ? Bounds(list.items[j], out.scale) : shownBounds_[from[j]];
        // Measuring a label marks its text as used in this paint, which the labels kept miss:
        // text is let go only once a label has gone, and the kept ones are measured for that.
        textGone = std::any_of(change.removed.begin(), change.removed.end(),
                               [this](std::size_t i) { return shown_.items[i].kind == common::DrawKind::Text; });
        if (textGone)
            for (std::size_t j = 0; j < list.items.size(); ++j)
                if (from[j] != common::kAdded && list.items[j].kind == common::DrawKind::Text) Bounds(list.items[j], out.scale);
        std::vector<common::PixelRect> changed;
        for (const std::size_t i : change.removed) changed.push_back(shownBounds_[i]);
        for (const std::size_t j : change.added) changed.push_back(bounds[j]);
        const common::PixelRect canvas{0, 0, static_cast<int>(std::ceil(list.canvas.x * out.scale)),
                                       static_cast<int>(std::ceil(list.canvas.y * out.scale))};
        for (common::PixelRect& r : changed) r = common::Intersection(r, canvas);
        changed = common::MergeRects(std::move(changed), kMergeGap, kMostRects);
        lastPainted_ = 0;
        ++partialPaints_;
        std::vector<common::PixelRect> painted;
        for (const common::PixelRect& r : changed) {
            // In whole canvas units, covering the pixel rectangle: the renderer clips in those.
            const SDL_Rect clip{static_cast<int>(std::floor(static_cast<float>(r.x0) / out.scale)),
                                static_cast<int>(std::floor(static_cast<float>(r.y0) / out.scale)), 0, 0};
            const int x1 = static_cast<int>(std::ceil(static_cast<float>(r.x1) / out.scale)) + 1;
            const int y1 = static_cast<int>(std::ceil(static_cast<float>(r.y1) / out.scale)) + 1;
            const SDL_Rect unitClip{clip.x, clip.y, x1 - clip.x, y1 - clip.y};
            SDL_RenderSetClipRect(renderer_, &unitClip);
            unitClip_ = unitClip;
            // Items touching the clip's pixels, which reach a little past the rectangle.
            const common::PixelRect reach = ToPixels(static_cast<float>(unitClip.x), static_cast<float>(unitClip.y),
                                                     static_cast<float>(unitClip.w), static_cast<float>(unitClip.h), out.scale, 1);
            PrefetchShown(reach, out);
            DrawAll(list, bounds, &reach, out.scale);
            lastPainted_ += reach.Area();
            painted.push_back(reach);
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        unitClip_.reset();
        if (!painted.empty()) Show(painted, out);
        shownBounds_ = std::move(bounds);
    }
    shown_ = std::move(list);
    if (textGone) text_.DropUnused();
    scaled_.DropUnused();
}

}  // namespace sdl
