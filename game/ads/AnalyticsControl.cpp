#include "game/ads/AnalyticsControl.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/World.h"
#include "game/frontend/WatchState.h"

namespace game {

void AnalyticsControl::Initialize() {
    eng::World& w = world();
    eng::Analytics* analytics = w.Service<eng::Analytics>();
    // Offline at the scene's start means not ready for this component's whole life.
    if (!analytics || w.device().Network() == eng::Reachability::NotReachable) return;
    analytics->SetCollectionEnabled(true);
    // The completion comes a frame later, when a scene change may have destroyed this
    // component: it holds a reference, not the component, and does nothing once that is empty.
    analytics->CheckDependencies([self = eng::Ref<AnalyticsControl>(this)](eng::DependencyStatus status) {
        AnalyticsControl* c = self.get();
        if (!c || status != eng::DependencyStatus::Available) return;
        c->isInitialize.store(true);
        c->world().log().Write("[AnalyticsControl] analytics ready: dependencies available");
    });
}

void AnalyticsControl::LevelUp() {
    // A watched game's levels were reached once already, when it was played.
    if (!isInitialize.load() || Watching(world())) return;
    eng::Analytics* analytics = world().Service<eng::Analytics>();
    if (!analytics) return;
    const int level = world().store().Get("curLevel", 1);
    analytics->LogEvent(eng::Analytics::kEventLevelUp, {{eng::Analytics::kParameterLevel, static_cast<std::int64_t>(level)}});
}

void AnalyticsControl::Feedback() {
    if (!isInitialize.load()) return;
    if (eng::Analytics* analytics = world().Service<eng::Analytics>()) analytics->LogEvent("FEED_BACK");
}

}  // namespace game
