#pragma once
// Labels on the renderer. Text is rasterised at the size it has on the real output, not on the
// 1080×1920 canvas, so it stays sharp however large the window is. A label's lines are laid out
// once per text, size and output scale, and its rasterised runs kept (white, and tinted when
// drawn, so a fading label reuses one texture) until a painted frame no longer shows them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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
    // The canvas area the item's glyphs cover (they may spill out of its box); empty (w 0) when
    // nothing is drawn.
    SDL_FRect Bounds(const common::DrawItem& item, float pixelsPerUnit);
    // Copies each run at exactly its rasterised size, so that a renderer that would otherwise
    // stretch a run by a pixel (rounding its place to whole pixels) copies it unscaled.
    void SetWholePixelRuns(bool on) { wholePixels_ = on; }
    // Before each paint.
    void BeginPaint() { ++paint_; }
    // Lets go of the text neither drawn nor measured since BeginPaint. A paint that may have
    // dropped a label calls it; one that only kept labels need not, and need not measure them.
    void DropUnused();
    std::size_t CachedTextures() const { return runs_.size(); }

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t usedIn = 0;  // the paint that last drew or measured it
    };
    struct FontEntry {
        TTF_Font* font = nullptr;
        bool used = false;
    };
    // A label's text as it is drawn, in output pixels from the top of its first line.
    struct Placed {
        Raster* raster;
        int ascent;  // of the run's font
    };
    struct Line {
        std::vector<Placed> runs;
        int width = 0, ascent = 0, skip = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int total = 0;  // the lines' height
        std::uint64_t usedIn = 0;
    };
    TTF_Font* Font(bool bold, int pixels);
    Raster* Rasterise(const std::string& text, int pixels, bool bold);
    Layout* LayOut(const common::DrawItem& item, float pixelsPerUnit);
    // Calls `run(raster, where)` for each run of the item, at its place on the canvas.
    template <typename Each>
    void Place(const common::DrawItem& item, float pixelsPerUnit, Each run);
    void Complain(const std::string& what);

    SDL_Renderer* renderer_;
    FontFiles files_;
    eng::Log& log_;
    bool ready_ = false;
    bool complained_ = false;
    bool wholePixels_ = false;
    std::uint64_t paint_ = 1;
    std::map<std::pair<bool, int>, FontEntry> fonts_;
    std::map<std::tuple<std::string, int, bool>, Raster> runs_;
    // A label's layout is looked up on every paint; the key is compared in place, not copied.
    struct LayoutKey {
        std::string text;
        float size;
        bool bold;
        float pixelsPerUnit;
    };
    struct LayoutKeyView {
        std::string_view text;
        float size;
        bool bold;
        float pixelsPerUnit;
    };
    struct LayoutOrder {
        using is_transparent = void;
        static LayoutKeyView View(const LayoutKey& k) { return {k.text, k.size, k.bold, k.pixelsPerUnit}; }
        static LayoutKeyView View(const LayoutKeyView& k) { return k; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            const LayoutKeyView x = View(a), y = View(b);
            return std::tie(x.text, x.size, x.bold, x.pixelsPerUnit) < std::tie(y.text, y.size, y.bold, y.pixelsPerUnit);
        }
    };
    std::map<LayoutKey, Layout, LayoutOrder> layouts_;
};

}  // namespace sdl
