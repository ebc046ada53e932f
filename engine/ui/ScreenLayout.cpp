#include "engine/ui/ScreenLayout.h"

#include <algorithm>
#include <cmath>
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

// "top", "bottom left", ...: which edges an element keeps to.
bool ParseSide(const std::string& text, Vec2& side) {
    side = {0, 0};
    std::size_t at = 0;
    int words = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        ++words;
        if (word == "top" && side.y == 0) side.y = 1;
        else if (word == "bottom" && side.y == 0) side.y = -1;
        else if (word == "left" && side.x == 0) side.x = -1;
        else if (word == "right" && side.x == 0) side.x = 1;
        else return false;
    }
    return words > 0;
}

Vec2 SideOf(const nlohmann::json& j, const std::string& where) {
    Vec2 side;
    if (!j.is_string() || !ParseSide(j.get<std::string>(), side))
        throw DataError(where + ": expected \"top\", \"bottom\", \"left\", \"right\", two of them (\"top left\") or \"fill\"");
    return side;
}

std::vector<LayoutAnchor> ParseAnchors(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    if (!j.is_array()) throw DataError(where + ": expected a list of {\"object\": \"@name\", \"to\": \"top\"}");
    std::vector<LayoutAnchor> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string w = where + "[" + std::to_string(i) + "]";
        const auto& a = j[i];
        if (!a.is_object() || !a.contains("object") || !a["object"].is_string() || !a.contains("to"))
            throw DataError(w + ": expected {\"object\": \"@name\", \"to\": \"top\"}");
        SceneLoader::OnlyKeys(a, {"object", "to", "about"}, w);
        LayoutAnchor anchor;
        anchor.object = ctx.ResolveEntity(a["object"].get<std::string>(), w + ".object");
        if (!anchor.object) throw DataError(w + ".object: names nothing");
        if (a["to"] == "fill") {
            if (!anchor.object->GetComponent<UiRect>()) throw DataError(w + ".to: a filling object needs a UiRect");
            anchor.fill = true;
        } else {
            anchor.side = SideOf(a["to"], w + ".to");
        }
        out.push_back(std::move(anchor));
    }
    return out;
}

// `layout` grown along one side to the screen's shape; unchanged before a screen is known.
Vec2 GrownToScreen(Vec2 layout, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return layout;
    const float shape = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    Vec2 out = layout;
    if (shape > layout.x / layout.y) out.x = std::round(layout.y * shape);
    else out.y = std::round(layout.x / shape);
    out.x = std::clamp(out.x, layout.x, kMaxCanvasSide);
    out.y = std::clamp(out.y, layout.y, kMaxCanvasSide);
    return out;
}

std::vector<LayoutOverride> ParseOverrides(const nlohmann::json& list, LoadContext& ctx, const std::string& where) {
    if (!list.is_array()) throw DataError(where + ": expected a list");
    std::vector<LayoutOverride> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string w = where + "[" + std::to_string(i) + "]";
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
            if (!r.object->GetComponent<UiRect>()) throw DataError(w + ".size: the object has no UiRect");
            r.size = codec::Codec<Vec2>::Load(o["size"], ctx, w + ".size");
        }
        if (o.contains("pixelsPerUnit")) {
            if (!r.object->GetComponent<Camera>()) throw DataError(w + ".pixelsPerUnit: the object has no Camera");
            r.pixelsPerUnit = codec::Codec<float>::Load(o["pixelsPerUnit"], ctx, w + ".pixelsPerUnit");
            if (!(*r.pixelsPerUnit > 0)) throw DataError(w + ".pixelsPerUnit: must be above 0");
        }
        out.push_back(std::move(r));
    }
    return out;
}

Vec2 ParseCanvas(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    const Vec2 canvas = codec::Codec<Vec2>::Load(j, ctx, where);
    for (const float side : {canvas.x, canvas.y})
        if (!(side >= 1 && side <= kMaxCanvasSide)) throw DataError(where + ": each side must be from 1 to 16384");
    return canvas;
}

// The long side of a screen over its short side.
float ShapeOf(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return std::max(w, h) / std::min(w, h);
}

std::vector<LayoutVariant> ParseVariants(const nlohmann::json& j, LoadContext& ctx, const std::string& where, Orientation o,
                                         Vec2 ownCanvas) {
    if (!j.is_array()) throw DataError(where + ": expected a list of {\"shapeFrom\": 2.05, \"objects\": [...]}");
    std::vector<LayoutVariant> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string w = where + "[" + std::to_string(i) + "]";
        const auto& v = j[i];
        if (!v.is_object()) throw DataError(w + ": expected {\"shapeFrom\": 2.05, \"objects\": [...]}");
        SceneLoader::OnlyKeys(v, {"shapeFrom", "shapeBelow", "canvas", "objects", "anchors", "bannerArea", "bannerSide", "about"}, w);
        LayoutVariant variant;
        if (!v.contains("shapeFrom") && !v.contains("shapeBelow"))
            throw DataError(w + ": needs \"shapeFrom\" or \"shapeBelow\" (the screen's long side over its short side)");
        if (v.contains("shapeFrom")) variant.shapeFrom = codec::Codec<float>::Load(v["shapeFrom"], ctx, w + ".shapeFrom");
        if (v.contains("shapeBelow")) variant.shapeBelow = codec::Codec<float>::Load(v["shapeBelow"], ctx, w + ".shapeBelow");
        if (!(variant.shapeFrom >= 0 && variant.shapeBelow > variant.shapeFrom))
            throw DataError(w + ": shapeBelow must be above shapeFrom, and both at least 0");
        if (v.contains("canvas")) {
            variant.canvas = ParseCanvas(v["canvas"], ctx, w + ".canvas");
            const bool wide = variant.canvas->x > variant.canvas->y;
            if (wide != (o == Orientation::Landscape))
                throw DataError(w + ".canvas: a " + OrientationName(o) + " canvas is " +
                                (o == Orientation::Landscape ? "wider than tall" : "taller than wide"));
        }
        if (v.contains("objects")) variant.overrides = ParseOverrides(v["objects"], ctx, w + ".objects");
        if (v.contains("anchors")) variant.anchors = ParseAnchors(v["anchors"], ctx, w + ".anchors");
        const Vec2 canvas = variant.canvas.value_or(ownCanvas);
        if (v.contains("bannerArea")) variant.bannerArea = ParseArea(v["bannerArea"], canvas, ctx, w + ".bannerArea");
        if (v.contains("bannerSide")) variant.bannerSide = SideOf(v["bannerSide"], w + ".bannerSide");
        out.push_back(std::move(variant));
    }
    return out;
}

}  // namespace

// A square screen counts as portrait, since the comparison is strict.
Orientation OrientationOf(int screenWidth, int screenHeight) {
    return screenWidth > screenHeight ? Orientation::Landscape : Orientation::Portrait;
}

const char* OrientationName(Orientation o) { return o == Orientation::Landscape ? "landscape" : "portrait"; }

LandscapeLayout ParseLandscapeLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    if (!j.is_object()) throw DataError(where + ": expected {\"canvas\": [w, h], \"objects\": [...]}");
    SceneLoader::OnlyKeys(j, {"canvas", "objects", "touchOnly", "landscapeOnly", "bannerArea", "bannerSide", "anchors",
                              "variants", "about"}, where);
    LandscapeLayout layout;
    if (!j.contains("canvas")) throw DataError(where + ": needs a \"canvas\" size");
    layout.canvas = ParseCanvas(j["canvas"], ctx, where + ".canvas");
    if (layout.canvas.x <= layout.canvas.y) throw DataError(where + ".canvas: a landscape canvas is wider than tall");
    if (j.contains("touchOnly")) layout.touchOnly = ParseReferences(j["touchOnly"], ctx, where + ".touchOnly");
    if (j.contains("landscapeOnly")) layout.landscapeOnly = ParseReferences(j["landscapeOnly"], ctx, where + ".landscapeOnly");
    if (j.contains("bannerArea")) layout.bannerArea = ParseArea(j["bannerArea"], layout.canvas, ctx, where + ".bannerArea");
    if (j.contains("bannerSide")) layout.bannerSide = SideOf(j["bannerSide"], where + ".bannerSide");
    if (j.contains("anchors")) layout.anchors = ParseAnchors(j["anchors"], ctx, where + ".anchors");
    if (j.contains("objects")) layout.overrides = ParseOverrides(j["objects"], ctx, where + ".objects");
    if (j.contains("variants")) layout.variants = ParseVariants(j["variants"], ctx, where + ".variants", Orientation::Landscape, layout.canvas);
    return layout;
}

PortraitLayout ParsePortraitLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where) {
    if (!j.is_object()) throw DataError(where + ": expected {\"anchors\": [...], \"bannerRoom\": units}");
    SceneLoader::OnlyKeys(j, {"anchors", "bannerRoom", "variants", "about"}, where);
    PortraitLayout layout;
    if (j.contains("anchors")) layout.anchors = ParseAnchors(j["anchors"], ctx, where + ".anchors");
    if (j.contains("bannerRoom")) {
        layout.bannerRoom = codec::Codec<float>::Load(j["bannerRoom"], ctx, where + ".bannerRoom");
        if (!(layout.bannerRoom >= 0 && layout.bannerRoom <= ScreenLayout::kPortraitCanvas.y))
            throw DataError(where + ".bannerRoom: must be from 0 to 1920");
    }
    if (j.contains("variants")) layout.variants = ParseVariants(j["variants"], ctx, where + ".variants", Orientation::Portrait,
                                                             ScreenLayout::kPortraitCanvas);
    return layout;
}

bool ScreenLayout::TouchSeen() {
    if (touchSeen_) return false;
    touchSeen_ = true;
    // The banner's room above the portrait layout opens now.
    Fit(shown_);
    return true;
}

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

const std::vector<LayoutVariant>& ScreenLayout::VariantsOf(Orientation o) const {
    return o == Orientation::Landscape && landscape_ ? landscape_->variants : portraitLayout_.variants;
}

int ScreenLayout::VariantFor(Orientation o) const {
    if (screenWidth_ <= 0 || screenHeight_ <= 0) return -1;
    const float shape = ShapeOf(screenWidth_, screenHeight_);
    const std::vector<LayoutVariant>& variants = VariantsOf(o);
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (shape >= variants[i].shapeFrom && shape < variants[i].shapeBelow) return static_cast<int>(i);
    return -1;
}

const LayoutVariant* ScreenLayout::ShownVariant() const {
    const std::vector<LayoutVariant>& variants = VariantsOf(shown_);
    return variant_ >= 0 && variant_ < static_cast<int>(variants.size()) ? &variants[static_cast<std::size_t>(variant_)]
                                                                          : nullptr;
}

Vec2 ScreenLayout::LayoutCanvas() const {
    if (const LayoutVariant* v = ShownVariant(); v && v->canvas) return *v->canvas;
    return shown_ == Orientation::Landscape ? landscape_->canvas : kPortraitCanvas;
}

std::optional<CanvasArea> ScreenLayout::BannerArea() const {
    const Vec2 layout = LayoutCanvas();
    if (shown_ == Orientation::Portrait) {
        const float room = BannerRoom();
        if (room <= 0) return std::nullopt;
        return CanvasArea{{canvas_.x / 2, canvas_.y - room / 2}, {canvas_.x, room}};
    }
    const LayoutVariant* v = ShownVariant();
    const std::optional<CanvasArea>& own = v && v->bannerArea ? v->bannerArea : landscape_->bannerArea;
    if (!own) return std::nullopt;
    const Vec2 spare{canvas_.x - layout.x, canvas_.y - layout.y};
    const Vec2 side = v && v->bannerSide ? *v->bannerSide : landscape_->bannerSide;
    CanvasArea area = *own;
    area.centre = {area.centre.x + spare.x * (1 + side.x) / 2, area.centre.y + spare.y * (1 + side.y) / 2};
    return area;
}

float ScreenLayout::BannerRoom() const {
    return shown_ == Orientation::Portrait && touchSeen_ ? portraitLayout_.bannerRoom : 0;
}

void ScreenLayout::SetScreen(int width, int height) {
    asked_ = OrientationOf(width, height);
    screenWidth_ = width;
    screenHeight_ = height;
    const Orientation target = landscape_ ? asked_ : Orientation::Portrait;
    if (target != shown_) ++changes_;
    Fit(target);
}

void ScreenLayout::Fit(Orientation o) {
    // What the last fit moved goes back first, so that the layouts' own values (and what the
    // game set meanwhile) are what the new fit starts from.
    for (const Moved& m : moved_)
        if (Entity* e = m.object.get()) {
            const Vec3 p = e->localPosition();
            e->SetLocalPosition({p.x - m.by.x, p.y - m.by.y, p.z});
            if (auto* rect = e->GetComponent<UiRect>()) rect->size = {rect->size.x - m.grown.x, rect->size.y - m.grown.y};
        }
    moved_.clear();
    if (const int v = VariantFor(o); o != shown_ || v != variant_) Show(o, v);
    const Vec2 layout = LayoutCanvas();
    const float room = BannerRoom();
    canvas_ = GrownToScreen({layout.x, layout.y + room}, screenWidth_, screenHeight_);
    const Vec2 spare{canvas_.x - layout.x, canvas_.y - room - layout.y};
    const Vec2 all{canvas_.x - layout.x, canvas_.y - layout.y};  // what a filling element covers, the room too
    centre_ = {layout.x / 2 + spare.x / 2, layout.y / 2 + spare.y / 2};
    if (all.x == 0 && all.y == 0) return;
    const LayoutVariant* variant = ShownVariant();
    const std::vector<LayoutAnchor>& anchors = variant && variant->anchors ? *variant->anchors
                                               : shown_ == Orientation::Landscape ? landscape_->anchors
                                                                                  : portraitLayout_.anchors;
    const auto anchorOf = [&](const Entity* e) -> const LayoutAnchor* {
        for (const LayoutAnchor& a : anchors)
            if (a.object.get() == e) return &a;
        return nullptr;
    };
    const auto move = [&](Entity& e, Vec2 by, Vec2 grown) {
        const Vec3 p = e.localPosition();
        e.SetLocalPosition({p.x + by.x, p.y + by.y, p.z});
        if (auto* rect = e.GetComponent<UiRect>()) rect->size = {rect->size.x + grown.x, rect->size.y + grown.y};
        moved_.push_back({Ref<Entity>(&e), by, grown});
    };
    // The top of the tree goes with the layout's canvas, in the middle, or to its edge.
    for (const Ref<Entity>& ref : elements_) {
        Entity* e = ref.get();
        if (!e) continue;
        const LayoutAnchor* a = anchorOf(e);
        const float scale = e->parent() ? e->parent()->LossyScale() : 1;
        if (a && a->fill) {
            move(*e, {all.x / 2 / scale, all.y / 2 / scale}, {all.x / e->LossyScale(), all.y / e->LossyScale()});
            continue;
        }
        const Vec2 side = a ? a->side : Vec2{0, 0};
        move(*e, {spare.x * (1 + side.x) / 2 / scale, spare.y * (1 + side.y) / 2 / scale}, {0, 0});
    }
    // A filling element further down the tree grows in its place.
    for (const LayoutAnchor& a : anchors) {
        Entity* e = a.object.get();
        if (!e || !a.fill) continue;
        if (std::any_of(elements_.begin(), elements_.end(), [&](const Ref<Entity>& t) { return t.get() == e; })) continue;
        move(*e, {0, 0}, {all.x / e->LossyScale(), all.y / e->LossyScale()});
    }
}

void ScreenLayout::SetScene(std::optional<LandscapeLayout> landscape, PortraitLayout portrait,
                            std::vector<Ref<Entity>> elements) {
    const Orientation before = shown_;
    landscape_ = std::move(landscape);
    portraitLayout_ = std::move(portrait);
    elements_ = std::move(elements);
    moved_.clear();  // the last scene's
    sets_.clear();
    shown_ = Orientation::Portrait;  // a scene is built in its portrait layout
    variant_ = -1;
    const auto keep = [this](const std::vector<LayoutOverride>& overrides) {
        OverrideSet set{&overrides, {}};
        for (const LayoutOverride& o : overrides) {
            Saved s;
            if (Entity* e = o.object.get()) {
                s.position = e->localPosition();
                s.scale = e->localScale();
                if (const auto* rect = e->GetComponent<UiRect>()) s.size = rect->size;
                if (const auto* cam = e->GetComponent<Camera>()) s.pixelsPerUnit = cam->pixelsPerUnit;
            }
            set.saved.push_back(s);
        }
        sets_.push_back(std::move(set));
    };
    if (landscape_) {
        keep(landscape_->overrides);
        for (const LayoutVariant& v : landscape_->variants) keep(v.overrides);
    }
    for (const LayoutVariant& v : portraitLayout_.variants) keep(v.overrides);
    Fit(landscape_ ? asked_ : Orientation::Portrait);
    if (shown_ != before) ++changes_;
}

void ScreenLayout::Show(Orientation o, int v) {
    // The scene's own values first, so that what one layout changed and the next leaves alone
    // comes back.
    const auto put = [](const OverrideSet& set, bool own) {
        for (std::size_t i = 0; i < set.overrides->size(); ++i) {
            const LayoutOverride& ov = (*set.overrides)[i];
            const Saved& saved = set.saved[i];
            Entity* e = ov.object.get();
            if (!e) continue;  // gone with its scene, or destroyed by the game
            if (ov.position) e->SetLocalPosition(own ? saved.position : *ov.position);
            if (ov.scale) e->SetLocalScale(own ? saved.scale : *ov.scale);
            if (ov.size)
                if (auto* rect = e->GetComponent<UiRect>()) rect->size = own ? saved.size : *ov.size;
            if (ov.pixelsPerUnit)
                if (auto* cam = e->GetComponent<Camera>()) cam->pixelsPerUnit = own ? saved.pixelsPerUnit : *ov.pixelsPerUnit;
        }
    };
    for (const OverrideSet& set : sets_) put(set, true);
    shown_ = o;
    variant_ = v;
    const auto setOf = [this](const std::vector<LayoutOverride>& overrides) -> const OverrideSet* {
        for (const OverrideSet& set : sets_)
            if (set.overrides == &overrides) return &set;
        return nullptr;
    };
    if (o == Orientation::Landscape && landscape_)
        if (const OverrideSet* set = setOf(landscape_->overrides)) put(*set, false);
    if (const LayoutVariant* variant = ShownVariant())
        if (const OverrideSet* set = setOf(variant->overrides)) put(*set, false);
}

}  // namespace eng
