#pragma once
// A kept best game played back: what the menu offers and what the game scene's bar shows. The
// program that runs the world keeps the game and plays it (the game has no file of its own); the
// game's side is only this state, held by the world so that it outlives the scenes, the menu's
// button that asks for a watch, and the bar that shows one.
#include <optional>

#include "engine/core/World.h"

namespace game {

class WatchState final : public eng::FrameService {
public:
    static constexpr int kSpeeds[] = {1, 2, 4};

    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }

    // The world's state, if the program gave it one.
    static WatchState* Of(const eng::World& world);

    bool kept = false;       // a best game is kept and can be watched
    bool asked = false;      // the menu's button was pressed; the program starts the watch
    bool watching = false;   // a watch is on: the game scene plays the kept game
    bool paused = false;
    bool ended = false;      // the kept game has played to its end
    bool leaving = false;    // the player asked to go back to the menu
    int speed = 1;           // game frames per frame shown: 1, 2 or 4
    int score = 0;           // the kept game's final score

    // 1×, 2×, 4×, then 1× again.
    void NextSpeed() { speed = speed >= 4 ? 1 : speed * 2; }
};

// True while a watch is on: nothing of it may count as play (scores, statistics, analytics, ads).
bool Watching(const eng::World& world);

}  // namespace game
