/*
 * Reads a scene's landscape block into a list of overrides, then swaps those values in and out of
 * the live objects as the screen changes shape. SetScene saves what the overrides will replace, in
 * portrait_, index for index with the overrides; Show writes one set or the other back. SetScreen
 * and SetScene may come in either order, because asked_ remembers the screen's wish while shown_
 * says what is applied. The two differ while a wide screen shows a scene that has no landscape
 * layout.
 */
#include "engine/ui/ScreenLayout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Entity.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Ui.h"

namespace eng {
namespace {

// The largest canvas side a layout may ask for; beyond it a picture would be mostly blank.
constexpr float kMaxCanvasSide = 16384;

// An entry that resolves to null is kept, unlike an override's object: Hidden compares pointers,
// so a null entry matches no entity.
std::vector<Ref<Entity>> ParseReferences(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    if (!j.is_array()) throw DataError(where + ": expected a list of \"@name\" references");
    std::vector<Ref<Entity>> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string w = where + "[" + std::to_string(i) + "]";
        if (!j[i].is_string()) throw DataError(w + ": expected a \"@name\" reference");
        out.emplace_back(ctx.ResolveEntity(j[i].get<std::string>(), w));
    }
    return out;
}

CanvasArea ParseArea(const nlohmann::json& j, Vec2 canvas, LoadContext& ctx, const std::string& where) {
    if (!j.is_object() || !j.contains("position") || !j.contains("size"))
        throw DataError(where + ": expected {\"position\": [x, y], \"size\": [w, h]}");
    SceneLoader::OnlyKeys(j, {"position", "size", "about"}, where);
    CanvasArea area{codec::Codec<Vec2>::Load(j["position"], ctx, where + ".position"),
                    codec::Codec<Vec2>::Load(j["size"], ctx, where + ".size")};
    // Written as a negated "above 0" so that a NaN side is refused too.
    if (!(area.size.x > 0 && area.size.y > 0)) throw DataError(where + ".size: each side must be above 0");
    const float slack = 0.5f;  // rounding in the numbers a tool wrote
    // The centre and half the size give the edges. On a canvas 1920 wide, a 300 wide area centred
    // at x 1770 ends at 1920 and passes; centred at 1771 it ends at 1921, past 1920.5, and is
    // refused.
    if (area.centre.x - area.size.x / 2 < -slack || area.centre.y - area.size.y / 2 < -slack ||
        area.centre.x + area.size.x / 2 > canvas.x + slack || area.centre.y + area.size.y / 2 > canvas.y + slack)
        throw DataError(where + ": the area reaches past the canvas");
    return area;
}

}  // namespace

// A square screen counts as portrait, since the comparison is strict.
Orientation OrientationOf(int screenWidth, int screenHeight) {
    return screenWidth > screenHeight ? Orientation::Landscape : Orientation::Portrait;
}

const char* OrientationName(Orientation o) { return o == Orientation::Landscape ? "landscape" : "portrait"; }

LandscapeLayout ParseLandscapeLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    if (!j.is_object()) throw DataError(where + ": expected {\"canvas\": [w, h], \"objects\": [...]}");
    SceneLoader::OnlyKeys(j, {"canvas", "objects", "touchOnly", "landscapeOnly", "bannerArea", "about"}, where);
    LandscapeLayout layout;
    if (!j.contains("canvas")) throw DataError(where + ": needs a \"canvas\" size");
    layout.canvas = codec::Codec<Vec2>::Load(j["canvas"], ctx, where + ".canvas");
    for (const float side : {layout.canvas.x, layout.canvas.y})
        if (!(side >= 1 && side <= kMaxCanvasSide))
            throw DataError(where + ".canvas: each side must be from 1 to 16384");
    // Must follow the range check and come before bannerArea, which is measured against this
    // canvas. Equal sides are refused, in line with OrientationOf.
    if (layout.canvas.x <= layout.canvas.y) throw DataError(where + ".canvas: a landscape canvas is wider than tall");
    if (j.contains("touchOnly")) layout.touchOnly = ParseReferences(j["touchOnly"], ctx, where + ".touchOnly");
    if (j.contains("landscapeOnly")) layout.landscapeOnly = ParseReferences(j["landscapeOnly"], ctx, where + ".landscapeOnly");
    if (j.contains("bannerArea")) layout.bannerArea = ParseArea(j["bannerArea"], layout.canvas, ctx, where + ".bannerArea");
    if (!j.contains("objects")) return layout;
    const auto& list = j["objects"];
    if (!list.is_array()) throw DataError(where + ".objects: expected a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string w = where + ".objects[" + std::to_string(i) + "]";
        const auto& o = list[i];
        if (!o.is_object()) throw DataError(w + ": expected {\"object\": \"@name\", ...}");
        SceneLoader::OnlyKeys(o, {"object", "position", "scale", "size", "pixelsPerUnit", "about"}, w);
        if (!o.contains("object") || !o["object"].is_string()) throw DataError(w + ": needs an \"object\" reference");
        LayoutOverride r;
        r.object = ctx.ResolveEntity(o["object"].get<std::string>(), w + ".object");
        if (!r.object) throw DataError(w + ".object: names nothing");
        if (o.contains("position")) r.position = codec::Codec<Vec3>::Load(o["position"], ctx, w + ".position");
        if (o.contains("scale")) r.scale = codec::Codec<float>::Load(o["scale"], ctx, w + ".scale");
        if (o.contains("size")) {
            // Checked while loading because Show skips a missing component without a word; a size
            // meant for the wrong object would otherwise just have no effect. The camera check
            // below serves the same end.
            if (!r.object->GetComponent<UiRect>()) throw DataError(w + ".size: the object has no UiRect");
            r.size = codec::Codec<Vec2>::Load(o["size"], ctx, w + ".size");
        }
        if (o.contains("pixelsPerUnit")) {
            if (!r.object->GetComponent<Camera>()) throw DataError(w + ".pixelsPerUnit: the object has no Camera");
            r.pixelsPerUnit = codec::Codec<float>::Load(o["pixelsPerUnit"], ctx, w + ".pixelsPerUnit");
            if (!(*r.pixelsPerUnit > 0)) throw DataError(w + ".pixelsPerUnit: must be above 0");
        }
        layout.overrides.push_back(std::move(r));
    }
    return layout;
}

// The exchange sets the flag and hands back its old value, so the first call returns true and
// later ones false.
bool ScreenLayout::TouchSeen() { return !std::exchange(touchSeen_, true); }

// At most one list counts at a time: landscapeOnly while portrait shows, touchOnly while landscape
// shows and no touch has been seen. A scene without a landscape layout hides nothing.
bool ScreenLayout::Hidden(const Entity& e) const {
    if (!landscape_) return false;
    const auto listed = [&](const std::vector<Ref<Entity>>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Ref<Entity>& t) { return t.get() == &e; });
    };
    if (shown_ != Orientation::Landscape) return listed(landscape_->landscapeOnly);
    return !touchSeen_ && listed(landscape_->touchOnly);
}

const CanvasArea* ScreenLayout::BannerArea() const {
    if (shown_ != Orientation::Landscape || !landscape_ || !landscape_->bannerArea) return nullptr;
    return &*landscape_->bannerArea;
}

void ScreenLayout::SetScreen(int width, int height) {
    asked_ = OrientationOf(width, height);
    // Landscape is chosen only when landscape_ is set, which Canvas() relies on when it
    // dereferences it. A 1920 by 1080 screen with a portrait-only scene leaves asked_ at Landscape
    // and shown_ at Portrait, and changes_ does not move.
    const Orientation target = landscape_ ? asked_ : Orientation::Portrait;
    if (target == shown_) return;
    Show(target);
    ++changes_;
}

// Call this while the new scene's objects still have their portrait values, as whatever they hold
// now is saved as the portrait layout. Objects of the previous scene are not put back.
void ScreenLayout::SetScene(std::optional<LandscapeLayout> landscape) {
    const Orientation before = shown_;
    landscape_ = std::move(landscape);
    portrait_.clear();
    shown_ = Orientation::Portrait;  // a scene is built in its portrait layout
    if (landscape_) {
        for (const LayoutOverride& o : landscape_->overrides) {
            Saved s;
            if (Entity* e = o.object.get()) {
                s.position = e->localPosition();
                s.scale = e->localScale();
                if (const auto* rect = e->GetComponent<UiRect>()) s.size = rect->size;
                if (const auto* cam = e->GetComponent<Camera>()) s.pixelsPerUnit = cam->pixelsPerUnit;
            }
            // Pushed even when the object is gone, with default values, so that portrait_[i] keeps
            // matching overrides[i] in Show.
            portrait_.push_back(s);
        }
        if (asked_ == Orientation::Landscape) Show(Orientation::Landscape);
    }
    // Compared with the layout before the call, not with the Portrait set in between: going from
    // one landscape scene to another adds nothing, landscape to a portrait-only scene adds one.
    if (shown_ != before) ++changes_;
}

void ScreenLayout::Show(Orientation o) {
    shown_ = o;
    if (!landscape_) return;
    const bool land = o == Orientation::Landscape;
    for (std::size_t i = 0; i < landscape_->overrides.size(); ++i) {
        const LayoutOverride& ov = landscape_->overrides[i];
        const Saved& portrait = portrait_[i];
        Entity* e = ov.object.get();
        if (!e) continue;  // gone with its scene, or destroyed by the game
        // Only fields the override names are written; the rest stay as the game has them. A named
        // field goes back to its value from SetScene, so anything the game wrote to it since is
        // lost at the next switch.
        if (ov.position) e->SetLocalPosition(land ? *ov.position : portrait.position);
        if (ov.scale) e->SetLocalScale(land ? *ov.scale : portrait.scale);
        if (ov.size)
            if (auto* rect = e->GetComponent<UiRect>()) rect->size = land ? *ov.size : portrait.size;
        if (ov.pixelsPerUnit)
            if (auto* cam = e->GetComponent<Camera>()) cam->pixelsPerUnit = land ? *ov.pixelsPerUnit : portrait.pixelsPerUnit;
    }
}

}  // namespace eng
