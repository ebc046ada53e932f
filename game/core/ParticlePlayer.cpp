#include "game/core/ParticlePlayer.h"

#include "engine/core/Entity.h"

namespace game {

void ParticlePlayer::OnStart() {
    std::vector<eng::ParticleEffect*> found;
    entity().GetComponentsInChildren(found);
    allParticles.assign(found.begin(), found.end());
}

void ParticlePlayer::Play() {
    // Before the first frame the list is still empty: gather now so an early play is not lost.
    if (!started()) OnStart();
    for (auto& p : allParticles)
        if (p) {
            p->Stop();
            p->Play();
        }
}

}  // namespace game
