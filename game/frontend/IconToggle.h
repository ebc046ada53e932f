#pragma once
// A two-state icon: one picture for "on", another for "off", shown on the object's image.
#include <optional>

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
    // Shows the state at once, also before the icon's own start: the sound manager may start
    // first and set the stored switch, which the start then keeps instead of the default. Without
    // its image or either picture, nothing is shown.
    void ToggleIcon(bool state);

private:
    eng::Ref<eng::Image> image;
    std::optional<bool> told_;  // the last state asked for, if any
};

}  // namespace game
