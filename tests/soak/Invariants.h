#pragma once
// What must hold after every frame of a real game, whatever the player did: the board and the
// pieces agree, nothing the game still uses has been destroyed, the score only moves the way the
// rules move it, and the stored best score never falls. One checker follows one world from frame
// to frame; it notices a scene reload by the new game controller and starts that game afresh.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {
class GameController;
class Shape;
}

namespace soak {

class Invariants {
public:
    // An extra rule: returns what is wrong, or an empty string.
    using Rule = std::function<std::string(eng::World&)>;

    // Returns what is broken after the frame that just ran, or an empty string.
    std::string Check(eng::World& world);
    void AddRule(Rule rule) { rules_.push_back(std::move(rule)); }

private:
    std::string CheckGame(eng::World& world, game::GameController& gc);
    std::string CheckBoard(eng::World& world, game::GameController& gc) const;
    std::string CheckLiveness(game::GameController& gc) const;
    std::string CheckPause(game::GameController& gc);
    std::string CheckCarriedScore(game::GameController& gc);
    std::string CheckScore(game::GameController& gc);
    std::string CheckStore(eng::World& world);

    std::vector<Rule> rules_;
    eng::Ref<game::GameController> game_;
    bool hadPiece_ = false;  // this game has spawned its first piece
    int score_ = 0, level_ = 1, lines_ = 0;
    int rewards_ = 0;  // rewards the game has taken, as last seen
    bool wasPaused_ = false;  // and what the game had then
    eng::Ref<game::Shape> pausedPiece_, pausedHeld_;
    eng::Vec3 pausedAt_;
    bool haveBest_ = false;
    int best_ = 0;
};

}  // namespace soak
