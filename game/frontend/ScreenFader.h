#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"

namespace game {

// Fades the image or label on its object from one opacity to another, once, after a delay.
class ScreenFader : public eng::Component {
public:
    float startAlpha = 1;
    float targetAlpha = 0;
    float delay = 0;
    float timeToFade = 1;

    void OnStart() override;
    eng::Routine FadeRoutine();
    float alpha() const { return currrentAlpha_; }

private:
    void Apply();
    float increment_ = 0;
    float currrentAlpha_ = 1;
    eng::Ref<eng::Graphic> graphic_;
    eng::Color originalColor_;
};

}  // namespace game
