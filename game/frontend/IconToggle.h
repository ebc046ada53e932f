#pragma once
// A two-state icon: one picture for "on", another for "off", shown on the object's image.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace game {

class IconToggle : public eng::Component {
public:
    const eng::SpriteAsset* iconTrue = nullptr;
    const eng::SpriteAsset* iconFalse = nullptr;
    bool defaultIconState = true;

    void OnStart() override;
    // Without its image (not found yet, or missing) or either picture, the call is ignored.
    void ToggleIcon(bool state);

private:
    eng::Ref<eng::Image> image;
};

}  // namespace game
