#include "app/LayoutReport.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "game/core/Board.h"
#include "game/input/JoyButton.h"
#include "platform/common/AdLayout.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"
#include "platform/common/PortraitFrame.h"

namespace app {
namespace {

// A rectangle given by two corners, y up, as the report has it: top left, y down.
nlohmann::json Rect(std::string name, eng::Vec2 low, eng::Vec2 high, float canvasHeight) {
    nlohmann::json r = {{"x", low.x}, {"y", canvasHeight - high.y}, {"width", high.x - low.x}, {"height", high.y - low.y}};
    if (!name.empty()) r["name"] = std::move(name);
    return r;
}

// A label: its rectangle and its font size in canvas units.
nlohmann::json Text(std::string name, eng::Vec2 low, eng::Vec2 high, float canvasHeight, float size) {
    nlohmann::json r = Rect(std::move(name), low, high, canvasHeight);
    r["size"] = size;
    return r;
}

nlohmann::json Box(std::string name, const common::CanvasBox& b, float canvasHeight) {
    return Rect(std::move(name), b.centre - b.size * 0.5f, b.centre + b.size * 0.5f, canvasHeight);
}

// A rectangle the frame draws on the portrait canvas, where it shows on this one.
common::CanvasBox OnCanvas(const common::PortraitFrame& frame, const common::CanvasBox& b) {
    return {frame.ToCanvas(b.centre), b.size * frame.scale()};
}

// A control: a button, or the drop button, which answers a finger held on it.
bool IsControl(const eng::Entity& e) {
    const auto* button = e.GetComponent<eng::Button>();
    if (button) return button->enabled() && button->interactable;
    const auto* drop = e.GetComponent<game::JoyButton>();
    return drop && drop->enabled();
}

// Something that takes every press over it: a sheet over the whole screen with a behaviour.
bool TakesPresses(const eng::Entity& e) {
    for (eng::Component* c : e.components())
        if (c->alive() && c->enabled() && !dynamic_cast<eng::UiRect*>(c) && !dynamic_cast<eng::Graphic*>(c)) return true;
    return false;
}

}  // namespace

nlohmann::json LayoutReport(const eng::World& world) {
    const eng::Vec2 canvas = world.layout().Canvas();
    const eng::Vec2 own = world.layout().LayoutCanvas(), centre = world.layout().Centre();
    nlohmann::json out = {{"canvas", {{"width", canvas.x}, {"height", canvas.y}}},
                          {"layout", Rect("", centre - own * 0.5f, centre + own * 0.5f, canvas.y)},
                          {"field", nullptr}, {"controls", nlohmann::json::array()}, {"ads", nlohmann::json::array()},
                          {"texts", nlohmann::json::array()}};
    const auto* camera = world.FindComponent<eng::Camera>();
    if (const auto* board = world.FindComponent<game::Board>(); board && camera) {
        const float top = static_cast<float>(board->height - board->header) - 0.5f;
        const eng::Vec2 low = camera->WorldToCanvas({-0.5f, -0.5f, 0});
        const eng::Vec2 high = camera->WorldToCanvas({static_cast<float>(board->width) - 0.5f, top, 0});
        out["field"] = Rect("", low, high, canvas.y);
    }
    nlohmann::json controls = nlohmann::json::array(), texts = nlohmann::json::array();
    for (const common::ScreenElement& e : common::ScreenElements(world)) {
        const eng::Vec2 c = e.entity->Position().xy(), half = e.rect->size * (e.entity->LossyScale() / 2);
        const eng::Vec2 low = c - half, high = c + half;
        if (low.x <= 0.5f && low.y <= 0.5f && high.x >= canvas.x - 0.5f && high.y >= canvas.y - 0.5f) {
            // A sheet: what lies under it is out of reach, and under its shade.
            if (TakesPresses(*e.entity)) controls = texts = nlohmann::json::array();
            continue;
        }
        if (IsControl(*e.entity)) controls.push_back(Rect(e.entity->name(), low, high, canvas.y));
        if (const auto* label = e.entity->GetComponent<eng::Label>(); label && label->enabled() && !label->text.empty())
            texts.push_back(Text(e.entity->name(), low, high, canvas.y, label->fontSize * e.entity->LossyScale()));
    }
    const eng::AdNetwork* network = world.Service<eng::AdNetwork>();
    const eng::AdScreen screen = network ? network->Screen() : eng::AdScreen{};
    common::DrawList ads;
    ads.canvas = canvas;
    common::AddAds(world, nullptr, ads);
    if (screen.banner && screen.bannerLoaded && !ads.items.empty()) {
        const common::DrawItem& strip = ads.items.front();
        out["ads"].push_back({{"name", "Banner"}, {"x", strip.x}, {"y", strip.y}, {"width", strip.w}, {"height", strip.h}});
    }
    if (screen.fullScreen != eng::FullScreenAd::None) texts = nlohmann::json::array();  // under the ad's backdrop
    // The ads' own words are read too.
    for (const common::DrawItem& item : ads.items)
        if (item.kind == common::DrawKind::Text && !item.text.empty())
            texts.push_back({{"name", "Ad"}, {"x", item.x}, {"y", item.y}, {"width", item.w}, {"height", item.h},
                             {"size", item.fontSize}});
    out["texts"] = std::move(texts);
    if (screen.fullScreen != eng::FullScreenAd::None) {
        // The backdrop takes every press: only the ad's own close button is in reach.
        const common::PortraitFrame frame(canvas);
        out["ads"].push_back(Box("AdCard", OnCanvas(frame, common::AdCardLayout::Card()), canvas.y));
        controls = nlohmann::json::array({Box("AdCloseButton", OnCanvas(frame, common::AdCardLayout::CloseTarget()), canvas.y)});
    }
    out["controls"] = std::move(controls);
    return out;
}

}  // namespace app
