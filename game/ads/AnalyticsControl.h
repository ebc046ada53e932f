#pragma once
// Connects the game to the analytics service and sends its two events, a level-up and a
// feedback event. When its scene starts and the device is online, it switches collection on and
// has the service check what it needs; only once the check reports available does it send. It
// lives and dies with its scene: each scene start makes a new one and a new check.
#include <atomic>

#include "game/ads/Singleton.h"

namespace game {

class AnalyticsControl : public Singleton<AnalyticsControl> {
public:
    void OnStart() override { Initialize(); }

    // Both do nothing until ready; what is asked meanwhile is dropped, not kept for later.
    void LevelUp();
    void Feedback();

    bool IsReady() const { return isInitialize.load(); }

private:
    void Initialize();

    // Written by the check's completion; read by LevelUp and Feedback.
    std::atomic<bool> isInitialize{false};
};

}  // namespace game
