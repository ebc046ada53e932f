/*
 * Turns the scene into a flat list of draw items and reduces such a list to one 64-bit number.
 * BuildDrawList gathers the on-screen elements once, then appends the negative-order ones, the
 * world's pictures, the particles and the other elements, so the order of appending decides what
 * covers what. World positions pass through the camera, while element positions are used as canvas
 * points directly; both are flipped to y down on the way. Without a camera the elements are still
 * listed, over the default background.
 */
#include <cmath>
#include "platform/common/DrawList.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/World.h"
#include "platform/common/ParticleBurst.h"

namespace common {
namespace {

// A dead, inactive or hidden entity ends the walk for its whole subtree, whereas a missing or
// disabled UiRect leaves out that entity alone and its children are still visited.
void CollectElements(const eng::ScreenLayout& layout, eng::Entity& e, std::vector<ScreenElement>& out) {
    if (!e.alive() || !e.activeSelf() || layout.Hidden(e)) return;
    if (auto* rect = e.GetComponent<eng::UiRect>(); rect && rect->enabled()) out.push_back({&e, rect});
    for (eng::Entity* child : e.children()) CollectElements(layout, *child, out);
}

// A box centred on a canvas point (y up) as the renderer's top-left rectangle (y down).
void PlaceCentred(DrawItem& item, float canvasHeight, eng::Vec2 centre, float w, float h) {
    // On a canvas 1920 high, a 100 by 100 box centred at (540, 1800) gets x = 490 and y = 1920 -
    // 1800 - 50 = 70.
    item.x = centre.x - w / 2;
    item.y = canvasHeight - centre.y - h / 2;
    item.w = w;
    item.h = h;
}

TextAlign AlignOf(const std::string& word) {
    if (word == "left") return TextAlign::Left;
    if (word == "right") return TextAlign::Right;
    return TextAlign::Center;
}

void AddWorldPictures(const eng::World& world, const eng::Camera& camera, DrawList& list) {
    // Each place is worked out once: an entity's world position walks its parents.
    struct Placed {
        const eng::SpriteRenderer* sprite;
        eng::Vec3 position;
        std::size_t created;  // FindComponents lists in creation order
    };
    std::vector<Placed> placed;
    for (const eng::SpriteRenderer* s : world.FindComponents<eng::SpriteRenderer>())
        if (s->enabled()) placed.push_back({s, s->entity().Position(), placed.size()});
    // The camera looks from negative z, so the far (larger z) pictures go first.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        // The order field counts only between pictures at exactly the same z. The creation index
        // settles what is left, because std::sort may swap equal items and a swap would change the
        // list's hash with nothing moved.
        if (a.position.z != b.position.z) return a.position.z > b.position.z;
        if (a.sprite->order != b.sprite->order) return a.sprite->order < b.sprite->order;
        return a.created < b.created;
    });
    list.items.reserve(list.items.size() + placed.size());
    for (const Placed& p : placed) {
        const eng::SpriteRenderer* s = p.sprite;
        const eng::Entity& e = s->entity();
        const float w = camera.pixelsPerUnit * e.LossyScale();
        // Height follows the sprite's proportions: a 200 by 100 sprite drawn 80 wide is 40 high.
        // With no sprite or a zero width the item is square, which also keeps the division from
        // meeting zero.
        const float aspect = s->sprite && s->sprite->width > 0 ? static_cast<float>(s->sprite->height) / static_cast<float>(s->sprite->width) : 1.0f;
        DrawItem item;
        item.sprite = s->sprite;
        item.color = s->color;
        item.outline = s->outline;
        // The outline is a share of the drawn width, so it scales with the picture: 0.05 at a
        // width of 80 gives 4 canvas units.
        item.outlineWidth = s->outlineWidth * w;
        // Counter-clockwise with y up is clockwise-negative on screen. In half degrees: a slowly
        // turning decoration then asks for a new picture a few times a second, not every frame.
        item.angle = -std::round(e.Rotation() * 2) / 2;
        PlaceCentred(item, list.canvas.y, camera.WorldToCanvas(p.position), w, w * aspect);
        list.items.push_back(std::move(item));
    }
}

void AddParticles(const eng::World& world, const eng::Camera& camera, const eng::SpriteAsset* particle, DrawList& list) {
    for (const eng::ParticleEffect* fx : world.FindComponents<eng::ParticleEffect>()) {
        if (!fx->enabled() || !fx->IsPlaying()) continue;
        const eng::Vec3 at = fx->entity().Position();
        const BurstShape shape{fx->count, fx->spread, fx->size, fx->duration, fx->extent};
        const float elapsed = world.Time() - fx->StartedAt();
        // The dots are worked out from the elapsed time and the play count on each call, so this
        // code keeps no particle state between frames.
        for (const BurstDot& dot : BurstDots(shape, at.xy(), elapsed, fx->plays())) {
            DrawItem item;
            item.sprite = particle;
            item.color = fx->color;
            // Multiplying keeps the effect's own transparency: a colour alpha of 0.5 and a dot
            // alpha of 0.5 give 0.25.
            item.color.a *= dot.alpha;
            const float side = dot.size * camera.pixelsPerUnit;
            PlaceCentred(item, list.canvas.y, camera.WorldToCanvas({dot.position.x, dot.position.y, at.z}), side, side);
            list.items.push_back(item);
        }
    }
}

// Elements with a negative order are backgrounds, drawn under the world's pictures.
void AddScreenElements(const std::vector<ScreenElement>& elements, DrawList& list, bool backgrounds) {
    for (const auto& [e, rect] : elements) {
        // The two passes over the same elements split them by sign, so each element falls into
        // exactly one; order 0 belongs to the front pass.
        if ((rect->order < 0) != backgrounds) continue;
        const float scale = e->LossyScale();
        const eng::Vec2 centre = e->Position().xy();
        if (auto* image = e->GetComponent<eng::Image>(); image && image->enabled()) {
            DrawItem item;
            item.sprite = image->sprite;
            item.color = image->color;
            // Not rounded to half degrees as world pictures are, so even a tiny turn changes the
            // list.
            item.angle = -e->Rotation();
            PlaceCentred(item, list.canvas.y, centre, rect->size.x * scale, rect->size.y * scale);
            list.items.push_back(std::move(item));
        }
        // Added after the image so that the text lies on top of it. The item gets no angle, so a
        // label stays upright on a turned element.
        if (auto* label = e->GetComponent<eng::Label>(); label && label->enabled() && !label->text.empty()) {
            DrawItem item;
            item.kind = DrawKind::Text;
            item.color = label->color;
            item.text = label->text;
            item.fontSize = label->fontSize * scale;
            item.bold = label->bold;
            item.align = AlignOf(label->align);
            PlaceCentred(item, list.canvas.y, centre, rect->size.x * scale, rect->size.y * scale);
            list.items.push_back(std::move(item));
        }
    }
}

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Float(float f) {
        if (f == 0) f = 0;  // -0 and 0 look the same
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Colour(const eng::Color& c) {
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }
};

}  // namespace

std::vector<ScreenElement> ScreenElements(const eng::World& world) {
    std::vector<ScreenElement> out;
    // Walks start at roots only, since CollectElements reaches the children itself; starting at a
    // child too would list it twice.
    for (eng::Entity* e : world.entities())
        if (e->alive() && !e->isTemplate() && !e->parent()) CollectElements(world.layout(), *e, out);
    std::stable_sort(out.begin(), out.end(), [](const ScreenElement& a, const ScreenElement& b) { return a.rect->order < b.rect->order; });
    return out;
}

// Uses the same test as AddParticles, and the two have to stay in step for this answer to match
// what gets drawn.
bool ParticlesPlaying(const eng::World& world) {
    return world.AnyComponent<eng::ParticleEffect>([](const eng::ParticleEffect& fx) { return fx.enabled() && fx.IsPlaying(); });
}

DrawList BuildDrawList(const eng::World& world, const eng::SpriteAsset* particle) {
    DrawList list;
    list.canvas = world.layout().Canvas();
    const auto* camera = world.FindComponent<eng::Camera>();
    if (camera) list.background = camera->background;
    // One walk of the entity tree for both layers: it is most of the list's cost.
    const std::vector<ScreenElement> elements = ScreenElements(world);
    // An element draws its picture and its label at most: room for both, and the world's pictures.
    list.items.reserve(elements.size() * 2 + 16);
    AddScreenElements(elements, list, true);
    if (camera) {
        AddWorldPictures(world, *camera, list);
        AddParticles(world, *camera, particle, list);
    }
    AddScreenElements(elements, list, false);
    return list;
}

// Fields are fed in one by one, because hashing a whole item would take in padding and the
// string's internal pointer, and equal items could then differ. A new DrawItem field that affects
// the picture must be added here as well.
std::uint64_t HashDrawList(const DrawList& list) {
    Hasher h;
    h.Float(list.canvas.x);
    h.Float(list.canvas.y);
    h.Colour(list.background);
    for (const DrawItem& item : list.items) {
        const auto kind = static_cast<int>(item.kind);
        h.Bytes(&kind, sizeof kind);
        // The sprite's address stands for the picture, so hashes can be compared only within one
        // run.
        h.Bytes(&item.sprite, sizeof item.sprite);
        h.Float(item.x);
        h.Float(item.y);
        h.Float(item.w);
        h.Float(item.h);
        h.Float(item.angle);
        h.Colour(item.color);
        h.Colour(item.outline);
        h.Float(item.outlineWidth);
        // The length goes in first, so text of varying size cannot run into the fields after it.
        const std::size_t n = item.text.size();
        h.Bytes(&n, sizeof n);
        h.Bytes(item.text.data(), n);
        h.Float(item.fontSize);
        // Bold takes bit 0 and the alignment the bits above it: bold with Right gives 1 | (2 << 1)
        // = 5.
        const int flags = (item.bold ? 1 : 0) | (static_cast<int>(item.align) << 1);
        h.Bytes(&flags, sizeof flags);
    }
    return h.h;
}

}  // namespace common
