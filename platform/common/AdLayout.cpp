#include "platform/common/AdLayout.h"

#include <cmath>

#include "engine/ui/Ui.h"

namespace common {
namespace {

constexpr eng::Vec2 kCardCentre{eng::kCanvasWidth / 2, eng::kCanvasHeight / 2};
constexpr eng::Vec2 kCardSize{880, 1240};
constexpr float kInset = 30;  // the card's parts keep this far from its edges
constexpr eng::Vec2 kCloseSize{150, 150};
// What a finger may press to close: larger than the drawn button, so that it stays 48 CSS pixels
// or more where the card is drawn small (the portrait column of a phone held sideways).
constexpr eng::Vec2 kCloseTargetSize{260, 260};
constexpr eng::Vec2 kMarkSize{96, 52};

float CardTop() { return kCardCentre.y + kCardSize.y / 2; }
float CardLeft() { return kCardCentre.x - kCardSize.x / 2; }
float CardRight() { return kCardCentre.x + kCardSize.x / 2; }

}  // namespace

// Points on the edge count as inside.
bool CanvasBox::Contains(eng::Vec2 at) const {
    return std::abs(at.x - centre.x) <= size.x / 2 && std::abs(at.y - centre.y) <= size.y / 2;
}

CanvasBox BannerBox(eng::AdSize size, eng::AdPosition position, const CanvasBox& area, float scale) {
    // If either side is zero or negative, both are replaced, before scaling.
    if (size.width <= 0 || size.height <= 0) size = eng::AdSize::FullBanner();
    const float w = static_cast<float>(size.width) * scale, h = static_cast<float>(size.height) * scale;
    // For a 1000 by 1000 area centred on (500, 500), a 320 by 50 ad at scale 2 is 640 by 100:
    // Bottom centres it on (500, 50), TopLeft on (320, 950).
    const float areaLeft = area.centre.x - area.size.x / 2, areaBottom = area.centre.y - area.size.y / 2;
    const float left = areaLeft + w / 2, middle = area.centre.x, right = areaLeft + area.size.x - w / 2;
    const float bottom = areaBottom + h / 2, top = areaBottom + area.size.y - h / 2;
    using P = eng::AdPosition;
    switch (position) {
        case P::Top: return {{middle, top}, {w, h}};
        case P::Bottom: return {{middle, bottom}, {w, h}};
        case P::TopLeft: return {{left, top}, {w, h}};
        case P::TopRight: return {{right, top}, {w, h}};
        case P::BottomLeft: return {{left, bottom}, {w, h}};
        case P::BottomRight: return {{right, bottom}, {w, h}};
        case P::Center: return {{middle, area.centre.y}, {w, h}};
    }
    return {{middle, bottom}, {w, h}};
}

CanvasBox AdCardLayout::Card() { return {kCardCentre, kCardSize}; }

CanvasBox AdCardLayout::Close() {
    return {{CardRight() - kInset - kCloseSize.x / 2, CardTop() - kInset - kCloseSize.y / 2}, kCloseSize};
}

CanvasBox AdCardLayout::CloseTarget() {
    return {{CardRight() - kCloseTargetSize.x / 2, CardTop() - kCloseTargetSize.y / 2}, kCloseTargetSize};
}

CanvasBox AdCardLayout::Mark() {
    return {{CardLeft() + kInset + kMarkSize.x / 2, CardTop() - kInset - kMarkSize.y / 2}, kMarkSize};
}

// The distances from the card's top run to the centres. The picture thus covers 180 to 580 below
// the top, the text 640 to 940, the reward 1015 to 1105 and the footer 1145 to 1195, within the
// card's 1240.
CanvasBox AdCardLayout::Picture() { return {{kCardCentre.x, CardTop() - 380}, {400, 400}}; }

CanvasBox AdCardLayout::Text() { return {{kCardCentre.x, CardTop() - 790}, {kCardSize.x - 2 * 50, 300}}; }

CanvasBox AdCardLayout::Reward() { return {{kCardCentre.x, CardTop() - 1060}, {kCardSize.x - 2 * 50, 90}}; }

CanvasBox AdCardLayout::Footer() { return {{kCardCentre.x, CardTop() - 1170}, {kCardSize.x - 2 * 50, 50}}; }

AdSpot FullScreenAdSpotAt(eng::Vec2 at) {
    if (AdCardLayout::CloseTarget().Contains(at)) return AdSpot::Close;
    if (AdCardLayout::Card().Contains(at)) return AdSpot::Card;
    return AdSpot::Backdrop;
}

}  // namespace common
