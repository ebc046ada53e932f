#pragma once
// Which of a scene's two layouts is shown, and how it fills the screen. Every scene is laid out
// for a portrait phone screen; a scene may also carry a landscape layout (its "landscape" block:
// a canvas size and, for named objects, the position, scale, on-screen size or camera zoom to use
// instead). The screen's shape picks one, at start and on every resize; game code never knows
// which. The canvas then grows along one side to the screen's own shape, so that nothing is left
// blank beside it: the layout's canvas stays in the middle with the game's world, elements
// anchored to an edge or a corner go with that edge, and elements that fill the screen (shades,
// full-screen panels) grow with it.
// Objects of the game's rules (cells, the spawner, the preview and hold slots) are not moved by a
// layout, only the camera and on-screen elements, so the game plays the same in both.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Entity;
class LoadContext;

enum class Orientation { Portrait, Landscape };

// Landscape when the screen is wider than tall.
Orientation OrientationOf(int screenWidth, int screenHeight);
const char* OrientationName(Orientation o);

// What the landscape layout changes on one object.
struct LayoutOverride {
    Ref<Entity> object;
    std::optional<Vec3> position;      // local position
    std::optional<float> scale;        // local scale
    std::optional<Vec2> size;          // UiRect.size
    std::optional<float> pixelsPerUnit;  // Camera.pixelsPerUnit
};

// A rectangle of the canvas: its centre and size in canvas units (y up).
struct CanvasArea {
    Vec2 centre;
    Vec2 size;
};

// Where an on-screen element goes when the canvas grows beyond its layout's: `side` is -1, 0 or 1
// on each axis (left or bottom, the middle, right or top); a filling element grows by all of it.
struct LayoutAnchor {
    Ref<Entity> object;
    Vec2 side;
    bool fill = false;
};

// A layout for part of an orientation's range of screen shapes (the long side over the short
// one, from `shapeFrom` to below `shapeBelow`): a tall phone's, say, where the field can take
// larger cells, or a tablet's sideways. Its overrides go on top of the orientation's own; its
// canvas, anchors and banner area, where it gives them, replace the orientation's.
struct LayoutVariant {
    float shapeFrom = 0;
    float shapeBelow = 1e9f;
    std::optional<Vec2> canvas;
    std::vector<LayoutOverride> overrides;
    std::optional<std::vector<LayoutAnchor>> anchors;
    std::optional<CanvasArea> bannerArea;
    std::optional<Vec2> bannerSide;
};

// The portrait layout's part of a scene's "portrait" block.
struct PortraitLayout {
    std::vector<LayoutAnchor> anchors;
    // Canvas units kept free above the layout on a touch screen, where the ad banner goes: up
    // there it is out of the thumb's way and off the field.
    float bannerRoom = 0;
    std::vector<LayoutVariant> variants;
};

struct LandscapeLayout {
    Vec2 canvas;
    std::vector<LayoutOverride> overrides;
    // The on-screen touch controls: in this layout shown only once a touch has been seen (or on a
    // touch screen), so that keyboard and mouse play has the screen to itself.
    std::vector<Ref<Entity>> touchOnly;
    // On-screen elements that only this layout shows (a shade over the wide canvas, say); the
    // portrait layout leaves them out of the picture and of hit tests.
    std::vector<Ref<Entity>> landscapeOnly;
    // Where this layout keeps room for the ad banner, clear of the game's field and controls;
    // without it the banner stands where a phone held upright would show it. It goes with the
    // edge or corner `bannerSide` names when the canvas grows.
    std::optional<CanvasArea> bannerArea;
    Vec2 bannerSide;
    std::vector<LayoutAnchor> anchors;
    std::vector<LayoutVariant> variants;
};

// Reads a scene's "landscape" block; references resolve through `ctx`. Throws DataError.
LandscapeLayout ParseLandscapeLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where);
// Reads a scene's "portrait" block. Throws DataError.
PortraitLayout ParsePortraitLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where);

class ScreenLayout {
public:
    static constexpr Vec2 kPortraitCanvas{1080, 1920};

    // The screen in pixels; switches the layout when its shape asks for the other one, and
    // grows the canvas to its shape.
    void SetScreen(int width, int height);
    // The layouts of a scene just built: `landscape` is empty when the scene has only its portrait
    // layout; `elements` are its on-screen elements at the top of the tree, which move with the
    // layout's canvas when the canvas grows. Shows the one the screen asks for.
    void SetScene(std::optional<LandscapeLayout> landscape, PortraitLayout portrait = {},
                  std::vector<Ref<Entity>> elements = {});

    // What is shown: landscape only when the screen asks for it and the scene has one.
    Orientation shown() const { return shown_; }
    Orientation asked() const { return asked_; }
    // Canvas units on screen (origin bottom left, y up): the layout's own canvas grown to the
    // screen's shape.
    Vec2 Canvas() const { return canvas_; }
    // The layout's own canvas, before it grows.
    Vec2 LayoutCanvas() const;
    // Which of the shown orientation's variants is shown: -1 for none, else its place in the list.
    int variant() const { return variant_; }
    // Where the layout's canvas centre shows: the camera's point.
    Vec2 Centre() const { return centre_; }
    // Counts switches between the two layouts shown.
    int changes() const { return changes_; }

    // A finger touched the screen (or the device has a touch screen): the touch controls show
    // from now on, in every scene. Returns true the first time.
    bool TouchSeen();
    bool touchSeen() const { return touchSeen_; }
    // Whether `e` is left out of the picture and of hit tests: a touch control of the landscape
    // layout before any touch, or an element of the landscape layout alone while the portrait one
    // shows. The object itself stays as the game has it.
    bool Hidden(const Entity& e) const;
    // Where the banner goes instead of the portrait column: the landscape layout's room for it
    // while that layout shows and has one, or the strip kept above the portrait layout on a
    // touch screen.
    std::optional<CanvasArea> BannerArea() const;

private:
    struct Saved {
        Vec3 position;
        float scale = 1;
        Vec2 size;
        float pixelsPerUnit = 0;
    };
    struct Moved {
        Ref<Entity> object;
        Vec2 by;     // added to its position
        Vec2 grown;  // added to its UiRect's size
    };
    // One list of overrides and the scene's own values of what it changes.
    struct OverrideSet {
        const std::vector<LayoutOverride>* overrides;
        std::vector<Saved> saved;
    };
    // Puts every override's object in the place of `o` and its variant `v` (-1: none): the
    // scene's own values first, then the orientation's and the variant's.
    void Show(Orientation o, int v);
    // Shows `o` on the screen's shape: takes back what the last fit moved, then grows the canvas
    // and moves the elements for it.
    void Fit(Orientation o);
    float BannerRoom() const;
    // The variant of `o` the screen's shape asks for, or -1.
    int VariantFor(Orientation o) const;
    const LayoutVariant* ShownVariant() const;
    const std::vector<LayoutVariant>& VariantsOf(Orientation o) const;

    Orientation asked_ = Orientation::Portrait;
    Orientation shown_ = Orientation::Portrait;
    int variant_ = -1;
    std::optional<LandscapeLayout> landscape_;
    std::vector<OverrideSet> sets_;  // the landscape layout's, then every variant's
    PortraitLayout portraitLayout_;
    std::vector<Ref<Entity>> elements_;
    std::vector<Moved> moved_;
    int screenWidth_ = 0, screenHeight_ = 0;
    Vec2 canvas_ = kPortraitCanvas;
    Vec2 centre_ = kPortraitCanvas * 0.5f;
    int changes_ = 0;
    bool touchSeen_ = false;
};

}  // namespace eng
