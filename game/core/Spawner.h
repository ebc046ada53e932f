#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Routine.h"
#include "game/core/ParticlePlayer.h"

namespace game {

class Shape;
class ScoreManager;

// Chooses pieces by level, keeps three waiting in the preview queue, and grows each new piece in
// at the spawn point (its own position).
class Spawner final : public eng::Component {
public:
    std::vector<eng::Ref<Shape>> allShapes;
    std::vector<eng::Ref<Shape>> shapel;
    std::vector<eng::Ref<eng::Entity>> queuedXforms = std::vector<eng::Ref<eng::Entity>>(3);
    eng::Ref<ParticlePlayer> spawnFx;

    static constexpr int kHighestIndex = 27;  // the level table draws up to this index

    void OnCreate() override;
    void OnStart() override;
    void InitQueue();
    Shape* GetRandomShape();
    void FillQueue();
    // Draws the waiting pieces again for the level the game has now (a game that carries on an
    // ended one's level starts with a queue drawn at level 1).
    void RedrawQueue();
    Shape* GetQueuedShape();
    Shape* SpawnShape();
    eng::Routine GrowShape(eng::Ref<Shape> shape, eng::Vec3 position, float growTime);

    const std::vector<eng::Ref<Shape>>& queue() const { return queuedShapes_; }
    // Whether the scene gave this spawner what it needs (logged once when it did not).
    bool configured() const { return configured_; }

private:
    std::vector<eng::Ref<Shape>> queuedShapes_ = std::vector<eng::Ref<Shape>>(3);
    float queueScale_ = 0.5f;
    eng::Ref<ScoreManager> scoreManager_;
    bool configured_ = true;
};

}  // namespace game
