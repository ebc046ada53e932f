#pragma once
// The ads are laid out on the portrait canvas (a phone's ad views are). On a landscape canvas they
// show in a portrait column of full height in its middle, as on a phone held upright; the
// backdrop that dims the app still covers the whole canvas. Drawing and hit tests go through the
// same frame, so a press lands on what is drawn under it.
#include "engine/core/Math.h"
#include "platform/common/DrawList.h"

namespace common {

class PortraitFrame {
public:
    static constexpr eng::Vec2 kPortrait{1080, 1920};

    explicit PortraitFrame(eng::Vec2 canvas);

    // A point on the canvas (y up) → the same point on the portrait canvas, and back.
    eng::Vec2 FromCanvas(eng::Vec2 at) const;
    eng::Vec2 ToCanvas(eng::Vec2 portraitPoint) const;
    // Canvas units to one portrait unit.
    float scale() const { return scale_; }
    // Appends `portrait`'s items, drawn on the portrait canvas, to `list`, placed in the frame; an
    // item that covers the whole portrait canvas covers the whole of `list`'s canvas instead.
    void Append(const DrawList& portrait, DrawList& list) const;

private:
    eng::Vec2 canvas_;
    float scale_ = 1;
    float left_ = 0, bottom_ = 0;
};

}  // namespace common
