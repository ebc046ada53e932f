#pragma once
// Which of a scene's two layouts is shown. Every scene is laid out for a portrait phone screen;
// a scene may also carry a landscape layout (its "landscape" block: a canvas size and, for
// named objects, the position, scale, on-screen size or camera zoom to use instead). The screen's
// shape picks one, at start and on every resize; game code never knows which.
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
    // without it the banner stands where a phone held upright would show it.
    std::optional<CanvasArea> bannerArea;
};

// Reads a scene's "landscape" block; references resolve through `ctx`. Throws DataError.
LandscapeLayout ParseLandscapeLayout(const nlohmann::json& j, LoadContext& ctx, const std::string& where);

class ScreenLayout {
public:
    static constexpr Vec2 kPortraitCanvas{1080, 1920};

    // The screen in pixels; switches the layout when its shape asks for the other one.
    void SetScreen(int width, int height);
    // The layouts of a scene just built: `landscape` is empty when the scene has only its portrait
    // layout. Shows the one the screen asks for.
    void SetScene(std::optional<LandscapeLayout> landscape);

    // What is shown: landscape only when the screen asks for it and the scene has one.
    Orientation shown() const { return shown_; }
    Orientation asked() const { return asked_; }
    // Canvas units of the layout shown (origin bottom left, y up).
    Vec2 Canvas() const { return shown_ == Orientation::Landscape ? landscape_->canvas : kPortraitCanvas; }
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
    // The landscape layout's room for the banner, while that layout shows and has one.
    const CanvasArea* BannerArea() const;

private:
    struct Saved {
        Vec3 position;
        float scale = 1;
        Vec2 size;
        float pixelsPerUnit = 0;
    };
    // Puts every override's object in `o`'s place (the landscape values or the saved portrait ones).
    void Show(Orientation o);

    Orientation asked_ = Orientation::Portrait;
    Orientation shown_ = Orientation::Portrait;
    std::optional<LandscapeLayout> landscape_;
    std::vector<Saved> portrait_;  // the scene's own values of what the overrides change
    int changes_ = 0;
    bool touchSeen_ = false;
};

}  // namespace eng
