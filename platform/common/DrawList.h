#pragma once
// What one frame shows, as plain data built from the scene. The list is hashed to tell whether
// anything changed since the last picture on screen, and the painter draws it without knowing
// the scene. Coordinates are canvas units with y going down, as the renderer counts them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace eng {
class Entity;
class UiRect;
class World;
}  // namespace eng

namespace common {

enum class DrawKind { Picture, Text };
enum class TextAlign { Left, Center, Right };

struct DrawItem {
    DrawKind kind = DrawKind::Picture;
    const eng::SpriteAsset* sprite = nullptr;  // a picture without one (or without a file) is a filled box
    float x = 0, y = 0, w = 0, h = 0;          // top-left corner and size
    float angle = 0;                           // degrees clockwise on screen, about the centre
    eng::Color color;
    eng::Color outline{0, 0, 0, 0};  // a border along the edge, at least one screen pixel wide
    float outlineWidth = 0;          // canvas units
    std::string text;
    float fontSize = 0;
    bool bold = false;
    TextAlign align = TextAlign::Center;
};

struct DrawList {
    eng::Vec2 canvas{1080, 1920};       // the layout's canvas, portrait or landscape
    eng::Color background{0, 0, 0, 1};  // the canvas behind everything; the bars beside it stay black
    std::vector<DrawItem> items;        // back to front
};

struct ScreenElement {
    eng::Entity* entity;
    const eng::UiRect* rect;
};

// Active on-screen elements (entities with an enabled UiRect) in drawing order: tree order,
// parents before children, then stably by UiRect.order. Hit tests walk it backwards.
std::vector<ScreenElement> ScreenElements(const eng::World& world);

// `particle` is the dot picture for particle effects (null: filled squares).
DrawList BuildDrawList(const eng::World& world, const eng::SpriteAsset* particle);

std::uint64_t HashDrawList(const DrawList& list);

// A particle effect is playing: its picture changes every frame without anyone asking for it.
bool ParticlesPlaying(const eng::World& world);

}  // namespace common
