#pragma once
// Where the ads sit on the canvas: the banner strip at its asked position, and the full-screen
// ad's card with its parts. Boxes are in canvas units with y up, as touches and on-screen
// elements count them, so the drawing and the hit tests read the same numbers.
#include "engine/ads/AdNetwork.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace common {

struct CanvasBox {
    eng::Vec2 centre;
    eng::Vec2 size;
    bool Contains(eng::Vec2 at) const;
};

// The portrait canvas, on which the ads are laid out.
inline constexpr CanvasBox kPortraitCanvas{{eng::kCanvasWidth / 2, eng::kCanvasHeight / 2}, {eng::kCanvasWidth, eng::kCanvasHeight}};

// The banner as the snapshot asks for it: its size (the full banner when it gives none), times
// `scale`, placed against the edge or corner it names of `area` (by default the portrait canvas;
// on a landscape canvas, the room its layout keeps for the banner).
CanvasBox BannerBox(eng::AdSize size, eng::AdPosition position, const CanvasBox& area = kPortraitCanvas, float scale = 1);

// The full-screen ad's parts. The card fills most of the portrait canvas, so the house ad's text
// stays large on a phone-sized window; the close button sits in its top right corner, where
// players look for it.
struct AdCardLayout {
    static CanvasBox Card();
    static CanvasBox Close();
    static CanvasBox CloseTarget();  // where a press closes it: the corner round the button
    static CanvasBox Mark();     // the small "Ad" label in the top left corner
    static CanvasBox Picture();
    static CanvasBox Text();
    static CanvasBox Reward();   // the rewarded video's countdown line
    static CanvasBox Footer();   // whose ad this is
};

enum class AdSpot { Backdrop, Card, Close };

// What a press at `at` lands on while a full-screen ad covers the app.
AdSpot FullScreenAdSpotAt(eng::Vec2 at);

}  // namespace common
