#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

// A keyboard aid: turns its object with the horizontal axis; while space is held, logs what a
// short ray below a cell hits.
class PointerScript : public eng::Component {
public:
    float rspeed = 20;
    eng::Ref<eng::Entity> rtobj;
    void OnFrame() override;

private:
    eng::Vec3 _horizantalMovement;
};

}  // namespace game
