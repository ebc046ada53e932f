#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

// Restarts every particle effect under its object (row glow, game over, level-up, spawn).
class ParticlePlayer final : public eng::Component {
public:
    std::vector<eng::Ref<eng::ParticleEffect>> allParticles;
    void OnStart() override;
    void Play();
};

}  // namespace game
