#include "game/frontend/ScreenFader.h"

#include <cmath>

#include "engine/core/World.h"

namespace game {

void ScreenFader::OnStart() {
    graphic_ = GetComponent<eng::Graphic>();
    eng::Graphic* g = graphic_.get();
    if (!g) return;
    originalColor_ = g->color;
    currrentAlpha_ = startAlpha;
    Apply();
    // The step is sized once, from this frame's time. A fade length of zero or less reaches the
    // target in one step instead of dividing by zero or running away from it.
    increment_ = timeToFade > 0 ? (targetAlpha - startAlpha) / timeToFade * world().DeltaTime() : targetAlpha - startAlpha;
    StartRoutine(FadeRoutine());
}

void ScreenFader::Apply() {
    if (eng::Graphic* g = graphic_.get()) {
        g->color = {originalColor_.r, originalColor_.g, originalColor_.b, currrentAlpha_};
        world().RequestRedraw();
    }
}

eng::Routine ScreenFader::FadeRoutine() {
    co_await eng::WaitSeconds{delay};
    while (std::fabs(targetAlpha - currrentAlpha_) > 0.01f) {
        co_await eng::EndOfFrame{};
        // A step of zero (the fader started while the clock stood still) never gets anywhere.
        if (increment_ == 0) co_return;
        currrentAlpha_ += increment_;
        if ((increment_ >= 0 && currrentAlpha_ > targetAlpha) || (increment_ < 0 && currrentAlpha_ < targetAlpha))
            currrentAlpha_ = targetAlpha;
        Apply();
    }
}

}  // namespace game
