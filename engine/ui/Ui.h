#pragma once
// Pictures, text and on-screen elements. World pictures (SpriteRenderer) are drawn through the
// camera in world units; on-screen elements (those with a UiRect) live on a portrait canvas of
// kCanvasWidth × kCanvasHeight units, origin bottom-left, y up.
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Entity;

// The element classes are final: the draw list and the menus look them up on every frame, and a
// component of a final class is known by its tag alone, without dynamic_cast (Entity::As).

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;

// Anything whose colour can be tinted and faded.
class Graphic : public Component {
public:
    Color color;
};

class SpriteRenderer final : public Graphic {
public:
    const SpriteAsset* sprite = nullptr;
    int order = 0;  // drawn after lower orders
    // A border along the picture's edge, `outlineWidth` of its side wide but never thinner than
    // one screen pixel: a thin line inside a picture vanishes when the picture is drawn small.
    // Transparent (the default): none.
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
};

// The on-screen rectangle of an element: centred on the entity's position, `size` canvas units.
class UiRect final : public Component {
public:
    Vec2 size{100, 100};
    // Drawn in tree order, then by this; below 0 the element is a background drawn under the
    // world's pictures (the boxes behind the preview queue, say).
    int order = 0;
    bool Contains(Vec2 canvasPoint) const;
};

class Image final : public Graphic {
public:
    const SpriteAsset* sprite = nullptr;
};

class Label final : public Graphic {
public:
    std::string text;
    float fontSize = 48;      // canvas units; "<size=N>" tags inside the text change it
    std::string align = "center";  // "left", "center", "right"
    bool bold = false;
};

struct ButtonBinding {
    Ref<Entity> target;
    std::string type;        // component type on the target
    std::string operation;   // its button-bindable operation
};

class Button final : public Component {
public:
    std::vector<ButtonBinding> onClick;
    bool interactable = true;
    // Clicked as a pointer goes down on it (OnPointerDown) rather than when it is let go over it: a game's
    // controls, which must answer a finger at once. Menu buttons wait for the release, so that a
    // finger can still slide off one it touched by mistake.
    bool actsOnPress = false;
    void Click();
    // A press by pointer or finger moves the keyboard focus of the button's menu to it, so that
    // the keys go on from where the player last touched.
    void OnPointerDown() override;
};

// A short burst of particles; restartable.
class ParticleEffect final : public Component {
public:
    Color color{1, 1, 1, 1};
    float duration = 0.6f;
    int count = 24;
    float spread = 1.5f;   // world units the particles travel
    float size = 0.3f;     // world units
    Vec2 extent{0, 0};     // particles start along this box (e.g. a whole row)

    void Play();
    void Stop();
    bool IsPlaying() const;
    float StartedAt() const { return startedAt_; }
    int plays() const { return plays_; }

private:
    bool playing_ = false;
    float startedAt_ = 0;
    int plays_ = 0;
};

// Maps world units onto the canvas: the entity's position is the canvas centre's world position.
class Camera final : public Component {
public:
    float pixelsPerUnit = 64;
    Color background{0.05f, 0.06f, 0.1f, 1};
    Vec2 WorldToCanvas(Vec3 world) const;
};

}  // namespace eng
