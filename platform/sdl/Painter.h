#pragma once
// Draws a frame's draw list on the renderer and shows it. Pictures are loaded once per file and
// kept for the run; a picture without a file, or one that will not load, is a box in its colour.
//
// On SDL's software renderer the window keeps its picture between frames, so a paint compares
// the new list with the one on screen and repaints and shows only the rectangles where they
// differ; everything else stays as the last paint left it, pixel for pixel. The first paint, a
// new window size or canvas, and a paint after RepaintAll repaint everything. On an accelerated
// renderer, whose back buffer holds nothing defined after a present, every paint is whole,
// unless its output is known to keep its picture (SetPictureKept: a WebGL canvas that preserves
// its drawing buffer), where a paint repaints only what changed and shows the whole output.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/common/DirtyRects.h"
#include "platform/common/DrawList.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/ScaledPictures.h"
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

    // Draws what changed since the last paint (everything, the first time) and shows it.
    // The painter keeps the list to compare the next one with: a list moved in is not copied.
    void Paint(common::DrawList list);
    // Draws everything without showing it, for a picture read back before it is shown.
    void Draw(const common::DrawList& list);
    // The next paint draws everything: the window was uncovered, or its picture lost.
    void RepaintAll() { whole_ = true; }
    // Whether paints draw only what changed (the software renderer, or a kept picture).
    bool partial() const { return partial_; }
    // Tells an accelerated renderer's painter that its output keeps the picture between presents,
    // so paints may draw only what changed; the next paint draws everything.
    void SetPictureKept(bool kept) {
        partial_ = software_ || kept;
        whole_ = true;
    }
    // The output pixels the last paint drew (the whole output for a whole paint).
    long lastPaintedPixels() const { return lastPainted_; }
    // Paints so far that drew only what changed.
    long partialPaints() const { return partialPaints_; }
    // On the software renderer a turned picture is turned straight onto the window, in one pass
    // and with the very pixels the renderer's copy of a turned picture would give, where SDL
    // blends so (x86). Off, each is turned into a picture of its own and copied, as elsewhere.
    bool laysTurnedOnWindow() const { return layTurned_; }
    void LayTurnedOnWindow(bool on) { layTurned_ = on && canLayTurned_; }  // for tests
    long turnedOntoWindow() const { return laidTurned_; }
    const TextPainter& text() const { return text_; }

private:
    struct Output {
        int w = 0, h = 0;
        float scale = 0;
        bool operator==(const Output&) const = default;
    };
    Output CurrentOutput() const;
    SDL_Texture* Picture(const eng::SpriteAsset* sprite);
    // The output pixels the item may touch.
    common::PixelRect Bounds(const common::DrawItem& item, float scale);
    void DrawAll(const common::DrawList& list, const std::vector<common::PixelRect>& bounds, const common::PixelRect* clip,
                 float scale);
    void DrawItem(const common::DrawItem& item, float scale);
    // Turns the item's picture straight onto the window; false when it is not one for that.
    bool LayTurned(const common::DrawItem& item, int w, int h, float scale);
    // Draws all of the list, and returns where each of its items lies (on the partial path).
    std::vector<common::PixelRect> DrawWhole(const common::DrawList& list, const Output& out);
    // Shows the rectangles painted on `out`, the output just painted.
    void Show(const std::vector<common::PixelRect>& rects, const Output& out);
    // A rectangle of output pixels from the canvas's corner as window pixels, a little larger:
    // the canvas's place in the window is known in canvas units only.
    common::PixelRect OnWindow(const common::PixelRect& r, const Output& out) const;
    // Asks for the window picture's pixels a partial paint is about to draw over.
    void PrefetchShown(const common::PixelRect& r, const Output& out);

    SDL_Renderer* renderer_;
    SDL_Window* window_;  // the window the software renderer draws into; null when it draws into a surface
    eng::Log& log_;
    const bool software_;  // the software renderer: the window's own surface, pictures scaled once
    bool partial_ = false;
    const bool canLayTurned_;
    bool layTurned_;
    long laidTurned_ = 0;
    std::optional<SDL_Rect> unitClip_;  // the clip of the partial paint drawing now, in canvas units
    SDL_Texture* white_ = nullptr;
    std::map<std::string, SDL_Texture*> pictures_;  // by file; null: it would not load
    ScaledPictures scaled_;
    TextPainter text_;

    // What is on screen: the list last painted, where each of its items lies, and on what output.
    bool whole_ = true;
    common::DrawList shown_;
    std::vector<common::PixelRect> shownBounds_;
    Output shownOutput_;
    long lastPainted_ = 0;
    long partialPaints_ = 0;
};

}  // namespace sdl
