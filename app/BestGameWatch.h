#pragma once
// Plays the kept best game back in the game scene, as it was played, at 1×, 2× or 4×, paused and
// continued: the game is deterministic, so its record played frame by frame with its own input
// gives the same game. None of the player's input reaches the watched game: the frame loops hand
// it here instead, where only the bar's buttons, Escape (Back) and the pad's B act. The watch plays
// with the store in memory holding the values the game began with, and the game side counts
// nothing of it (see game::Watching); leaving puts the store, the random engine, the clock and
// the key bindings back as they were.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/BestGameFile.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/store/Store.h"

namespace app {

class BestGameWatch {
public:
    // `folder` is the store folder; empty: no game is kept, and none is offered.
    BestGameWatch(eng::World& world, std::filesystem::path folder);

    // Tells the menu whether a best game is kept (a damaged file is set aside).
    void Look();
    // After a frame of play: starts the watch the menu's button asked for. True when one began.
    bool StartIfAsked();
    bool Active() const;
    // A watch is on and its game moves (not paused, not at its end): every frame shown runs some.
    bool Playing() const;

    // One frame shown: runs the speed's number of the game's frames (none while paused or once
    // the game has ended), each through `runFrame` (its length, and whether it is the last of
    // this step, the one to draw); `drawStill` paints the picture when no frame runs.
    void Step(const std::function<void(double seconds, bool draw)>& runFrame, const std::function<void()>& drawStill);

    // The player's input during a watch.
    void Press(eng::Vec2 canvasPoint);     // a finger or click on the canvas
    void PressNamed(const std::string& element);
    // Escape and the pad's B or Back leave; Space, P, Enter and the pad's A or Start pause and continue.
    void KeyDown(eng::Key key);
    void TogglePause();
    void Leave();

    // Frames of the kept game played so far.
    long played() const { return played_; }

private:
    struct Saved {
        eng::Random::State random{};
        eng::World::ClockState clock;
        eng::InputMap map;
    };
    void Start(BestGame game);

    eng::World& world_;
    BestGameFile file_;
    std::filesystem::path storeFolder_;
    std::optional<BestGame> game_;
    std::unique_ptr<ScriptPlayer> player_;
    Saved saved_;
    eng::Store::ValueMap unsaved_;  // the store's values before the watch, when they could not be written
    long played_ = 0;
};

}  // namespace app
