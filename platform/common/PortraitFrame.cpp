/*
 * The constructor works out a scale and centring margins, and both point conversions and Append
 * use these same values, which keeps presses and drawing aligned.
 */
#include "platform/common/PortraitFrame.h"

#include <algorithm>

namespace common {

PortraitFrame::PortraitFrame(eng::Vec2 canvas) : canvas_(canvas) {
    // The smaller ratio makes the whole portrait fit. A 1920 by 1080 canvas gives min(1.78,
    // 0.5625), so the column is 607.5 wide with left_ at 656.25 and bottom_ at 0.
    scale_ = std::min(canvas.x / kPortrait.x, canvas.y / kPortrait.y);
    left_ = (canvas.x - kPortrait.x * scale_) / 2;
    bottom_ = (canvas.y - kPortrait.y * scale_) / 2;
}

eng::Vec2 PortraitFrame::FromCanvas(eng::Vec2 at) const {
    return {(at.x - left_) / scale_, (at.y - bottom_) / scale_};
}

eng::Vec2 PortraitFrame::ToCanvas(eng::Vec2 portraitPoint) const {
    return {left_ + portraitPoint.x * scale_, bottom_ + portraitPoint.y * scale_};
}

void PortraitFrame::Append(const DrawList& portrait, DrawList& list) const {
    // Draw items count y down from the top; the frame's top is `bottom_` below the canvas's top.
    const float top = canvas_.y - bottom_ - kPortrait.y * scale_;
    // Taken by value, so the source list keeps its portrait coordinates.
    for (DrawItem item : portrait.items) {
        if (item.x <= 0 && item.y <= 0 && item.w >= kPortrait.x && item.h >= kPortrait.y) {
            item.x = 0;
            item.y = 0;
            item.w = canvas_.x;
            item.h = canvas_.y;
        } else {
            item.x = left_ + item.x * scale_;
            item.y = top + item.y * scale_;
            item.w *= scale_;
            item.h *= scale_;
            item.fontSize *= scale_;
        }
        list.items.push_back(std::move(item));
    }
}

}  // namespace common
