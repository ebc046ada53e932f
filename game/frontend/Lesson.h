#pragma once
// The first game's lesson: a few prompts over the field (move, walk the cell, drop, keep a piece
// aside), each one left as soon as the player has done it, then a page of what the moves do not
// show (hard drop, scoring, levels, the five-cell pieces), left after a hard drop or a while. It only watches the game: the game
// runs underneath with its own rules and timings, and every input reaches it as ever. Shown
// while the store's "lesson_done" is 0 or missing; skipping or finishing it stores 1. The menu's
// "How to play" button clears the flag and starts a game, so the lesson shows again. Each prompt
// names what the hand that last played does (keys, a pad, a finger), and the card steps aside
// whenever the falling piece would pass under it. The walk prompt shows only while a walk step
// can be made.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

class GameController;
class Shape;

class Lesson : public eng::Component {
public:
    static constexpr const char* kDoneKey = "lesson_done";

    eng::Ref<eng::Entity> panel;               // the overlay, hidden when there is no lesson
    std::vector<eng::Ref<eng::Entity>> steps;  // one prompt each: move, walk, drop, hold, the rest (keys)
    // The same prompts for a finger and for a pad; without them the key prompts show.
    std::vector<eng::Ref<eng::Entity>> touchSteps;
    std::vector<eng::Ref<eng::Entity>> padSteps;
    // How far the card moves (canvas units) to keep off the falling piece, one way or back.
    eng::Vec2 dodge{0, 0};
    float readSeconds = 12;  // game time the last page stays without a hard drop
    // Shown in the walk prompt's place while a walk step would be refused (the piece still in the
    // top rows): why a press would do nothing yet. The card, and its Skip, stay up. Without it
    // the card waits hidden.
    eng::Ref<eng::Entity> waitPrompt;

    void OnStart() override;
    void OnFrame() override;
    // Ends the lesson for good (the skip button, Enter or the pad's Back).
    void Skip();
    // The prompt on screen, from 0; -1 when none is.
    int step() const { return step_; }
    // The prompts shown: "keys", "pad" or "touch".
    const char* promptKind() const;

private:
    void ShowStep(int step);
    // Which prompts fit the player's last input.
    const std::vector<eng::Ref<eng::Entity>>& Prompts() const;
    void ShowPrompt();
    void KeepOffThePiece();
    void Finish();
    bool Done() const;
    void Remember(Shape* piece);
    int LandedCells() const;

    eng::Ref<GameController> gcontrol;
    int step_ = -1;
    // What the current step compares against: the piece it watches, where its pivot and its
    // reference cell stood, how many cells had landed.
    eng::Ref<Shape> piece_;
    float pivotX_ = 0;
    eng::Vec3 refOffset_;
    int landed_ = 0;
    const std::vector<eng::Ref<eng::Entity>>* shownPrompts_ = nullptr;
    bool waiting_ = false;  // the wait prompt is shown
    double shownAt_ = 0;  // game time the step came up
};

}  // namespace game
