#pragma once
// The "Game" scene run headless on a chosen board, for the logic benchmarks: the frames the window
// runs, without drawing. The falling piece is lifted back to the spawn point before it can land,
// so every measured frame is a frame of play with the same board, never a landing.
#include <memory>
#include <string>

#include <vector>

#include "app/HeadlessRun.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/Shape.h"

namespace game {
class GameController;
}  // namespace game

namespace bench {

enum class BoardKind { Empty, Full };

// "empty" or "full"; throws std::invalid_argument naming the word otherwise.
BoardKind ParseBoardKind(const std::string& word);
const char* BoardKindName(BoardKind kind);

// What the full board is made of: fifty real pieces dropped from the spawn point, so that every
// landed piece keeps its cells and its rotation component as in play.
struct Placement {
    const char* kind;  // piece template
    int column;        // leftmost column its cells land in
};
const std::vector<Placement>& FullBoardPlacements();

class BoardRig {
public:
    // Throws std::runtime_error saying what went wrong when the board cannot be built.
    explicit BoardRig(BoardKind kind, const std::string& assetsDir);
    ~BoardRig();
    BoardRig(const BoardRig&) = delete;
    BoardRig& operator=(const BoardRig&) = delete;

    // One frame of the game's logic, as the headless runner runs it.
    void Step();
    void Run(long frames);

    int LandedCells() const;
    int CompleteRows() const;
    int HighestLandedRow() const;  // -1 on an empty board
    // Times the falling piece stopped being the one set up (a landing, or a game over); a valid
    // measurement has none.
    int Landings() const;
    bool GameOver() const;
    eng::World& world() { return session_->world(); }

private:
    game::GameController& Controller() const;
    void DropPiece(const Placement& p);
    void StartFallingPiece();
    void Lift();

    std::unique_ptr<app::HeadlessSession> session_;
    eng::Vec3 spawnAt_;
    eng::Ref<game::Shape> falling_;
    long frames_ = 0;
    int landings_ = 0;
};

}  // namespace bench
