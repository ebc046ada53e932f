#pragma once
#include "engine/core/Component.h"

namespace game {

// A decoration that turns about its own position.
class StarRotate : public eng::Component {
public:
    float speed = 360;  // degrees a second, clockwise
    // The turn is shown in steps this large. The menu's star, its points some 45 canvas pixels
    // from its middle, then moves them a little over a pixel a step on a phone and under one in a
    // desktop window, as at one degree, and asks for a picture 8 times a second at its 12
    // degrees a second rather than 12. A multiple of the draw list's half degree.
    static constexpr float kShownStep = 1.5f;
    void OnStart() override;
    void OnFrame() override;

private:
    float angle_ = 0;  // the exact turn; the entity shows it in steps of kShownStep
};

}  // namespace game
