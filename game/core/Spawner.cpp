#include "game/core/Spawner.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/core/GameController.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"

namespace game {

namespace {
constexpr const char* kInvalid = "WARNING! Invalid shape in spawner!";

struct Range {
    int lo, hi;
};
// Indices of allShapes drawn from at each level (both ends included).
bool LevelRange(int level, Range& r) {
    if (level <= 0) return false;
    static constexpr Range kRanges[] = {{0, 4}, {0, 10}, {13, 27}, {13, 19}, {0, 4}, {0, 11}, {0, 8}};
    r = level <= 7 ? kRanges[level - 1] : Range{0, 13};
    return true;
}
}  // namespace

void Spawner::OnCreate() {
    // The level table reaches index 27 and the queue shows three pieces: say so once, clearly,
    // instead of indexing out of range later.
    std::string problem;
    if (static_cast<int>(allShapes.size()) <= kHighestIndex)
        problem = "allShapes holds " + std::to_string(allShapes.size()) + " templates; it needs at least " +
                  std::to_string(kHighestIndex + 1);
    else if (std::any_of(allShapes.begin(), allShapes.end(), [](const eng::Ref<Shape>& s) { return !s; }))
        problem = "allShapes has an empty entry";
    else if (queuedXforms.size() < queuedShapes_.size() ||
             std::any_of(queuedXforms.begin(), queuedXforms.begin() + 3, [](const eng::Ref<eng::Entity>& e) { return !e; }))
        problem = "queuedXforms needs three slots";
    if (!problem.empty()) {
        configured_ = false;
        world().log().Write("WARNING! Spawner on '" + entity().name() + "': " + problem);
    }
}

void Spawner::OnStart() { InitQueue(); }

void Spawner::InitQueue() {
    for (auto& s : queuedShapes_) s.reset();
    FillQueue();
}

Shape* Spawner::GetRandomShape() {
    scoreManager_ = world().FindComponent<ScoreManager>();
    const int level = scoreManager_ ? scoreManager_->level : 0;
    Range r{};
    if (!LevelRange(level, r)) {
        world().log().Write(kInvalid);
        return nullptr;
    }
    const int i = world().random().RangeInclusive(r.lo, r.hi);
    if (i >= static_cast<int>(allShapes.size()) || !allShapes[static_cast<std::size_t>(i)]) {
        world().log().Write(kInvalid);
        return nullptr;
    }
    return allShapes[static_cast<std::size_t>(i)].get();
}

void Spawner::FillQueue() {
    for (std::size_t i = 0; i < queuedShapes_.size(); ++i) {
        if (queuedShapes_[i]) continue;
        Shape* templ = GetRandomShape();
        if (!templ) continue;
        eng::Entity* copy = world().Instantiate(templ->entity(), entity().Position(), 0);
        if (!copy) continue;
        Shape* shape = copy->GetComponent<Shape>();
        queuedShapes_[i] = shape;
        if (i < queuedXforms.size() && queuedXforms[i]) copy->SetPosition(queuedXforms[i]->Position() + shape->queueOffset);
        copy->SetLocalScale(queueScale_);
    }
}

void Spawner::RedrawQueue() {
    for (auto& s : queuedShapes_) {
        if (Shape* queued = s.get()) world().Destroy(&queued->entity());
        s.reset();
    }
    FillQueue();
    world().RequestRedraw();
}

Shape* Spawner::GetQueuedShape() {
    Shape* front = queuedShapes_[0].get();
    for (std::size_t i = 1; i < queuedShapes_.size(); ++i) {
        queuedShapes_[i - 1] = queuedShapes_[i];
        if (Shape* s = queuedShapes_[i - 1].get(); s && i - 1 < queuedXforms.size() && queuedXforms[i - 1])
            s->entity().SetPosition(queuedXforms[i - 1]->Position() + s->queueOffset);
    }
    queuedShapes_.back().reset();
    FillQueue();
    return front;
}

Shape* Spawner::SpawnShape() {
    Shape* shape = GetQueuedShape();
    if (!shape) {
        world().log().Write(kInvalid);
        return nullptr;
    }
    shape->entity().SetPosition(entity().Position());
    StartRoutine(GrowShape(shape, entity().Position(), 0.25f));
    if (spawnFx) spawnFx->Play();
    return shape;
}

namespace {
// Less game time than any frame lasts.
constexpr float kGrowthTick = 0.001f;
}  // namespace

eng::Routine Spawner::GrowShape(eng::Ref<Shape> shape, eng::Vec3 position, float growTime) {
    growTime = std::clamp(growTime, 0.1f, 2.0f);
    // Growth follows game time, so a piece spawned while the clock stands still (a hold during
    // pause) grows once it runs again instead of staying invisible for good.
    const double start = world().TimeExact();
    float size = 0;
    bool first = true;
    while (size < 1) {
        Shape* s = shape.get();
        if (!s) co_return;
        // Growth ends when the piece is no longer the active one (put into the hold slot).
        if (!first) {
            auto* gc = world().FindComponent<GameController>();
            if (gc && gc->activeShape.get() != s) co_return;
        }
        first = false;
        s->entity().SetLocalScale(size);  // the setters ask for a picture when they change it
        s->entity().SetPosition(position);
        // The next frame in which game time has moved on (every frame while it runs): while it
        // stands still (paused) the size cannot change, and waking every frame would keep the
        // window awake for nothing.
        co_await eng::WaitSeconds{kGrowthTick};
        size = static_cast<float>((world().TimeExact() - start) / growTime);
    }
    if (Shape* s = shape.get()) s->entity().SetLocalScale(1);
}

}  // namespace game
