#pragma once
// A seeded random player for the real game, run headless in this process: it presses and taps
// every input button, holds the raw key N, swipes, clicks whatever on-screen button is shown,
// holds the drop button down, holds and turns pieces, restarts and goes home, and checks the
// invariants after every frame. While a full-screen ad covers the game it can only dismiss it, as a
// player can. The same seed always plays the same game.
//
// Everything it does that an input script can say goes through the session as script lines, so
// the events it records replay with `cellfall --headless --input`. On-screen elements whose names
// a script cannot write (they hold spaces) are clicked through the operations their buttons are
// bound to, which is the same thing; a pointer on such an element, or a scene load from a menu
// without a play button, has no script line at all: those are applied directly and listed in
// `unscripted`, and such a run replays only through the soak program itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "platform/common/InputScript.h"
#include "tests/soak/Invariants.h"

namespace game {
class GameController;
}

namespace soak {

struct SoakOptions {
    std::uint64_t seed = 1;
    long maxFrames = 20000;
    long tailFrames = 150;       // frames played on after a game over (its panel shows after 90)
    std::string assetsDir;       // the game's data folder
    bool scriptableOnly = false;  // do only what an input script can say
    bool fullCellSteps = false;   // no cell takes the quiet step (--full-cell-steps)
};

struct SoakResult {
    std::uint64_t seed = 0;
    long frames = 0;              // frames run
    std::string failure;          // empty while every invariant held
    long failFrame = -1;          // the frame after which it broke
    std::vector<headless::ScriptEvent> events;  // every script event applied, in order
    std::vector<std::string> unscripted;        // "frame N: what", for what no script line can say
    int games = 0;                // game scenes played (the first and every reload)
    int gameOvers = 0;
    int scorings = 0;             // landings that cleared rows
    int bestScore = 0;
    int bestLevel = 1;

    bool failed() const { return !failure.empty(); }
    bool exact() const { return unscripted.empty(); }
};

class SoakPlayer {
public:
    // Throws what app::HeadlessSession throws for bad data files.
    explicit SoakPlayer(SoakOptions options);
    ~SoakPlayer();
    SoakPlayer(const SoakPlayer&) = delete;
    SoakPlayer& operator=(const SoakPlayer&) = delete;

    void AddRule(Invariants::Rule rule) { invariants_.AddRule(std::move(rule)); }
    // Plays the seed's game to its end (game over plus the tail, the frame cap, or the first
    // broken invariant). Call once.
    SoakResult Run();
    // The session, left at the frame where the run ended.
    app::HeadlessSession& session() { return *session_; }

    static headless::Options SessionOptions(const SoakOptions& options);

private:
    class Dice;
    struct Pending;

    void PlanFrame(std::vector<headless::ScriptEvent>& out);
    void PlanGame(std::vector<headless::ScriptEvent>& out);
    void PlanMenu(std::vector<headless::ScriptEvent>& out);
    bool Aim(game::GameController& gc, std::vector<headless::ScriptEvent>& out);
    void ClickSomeButton(std::vector<headless::ScriptEvent>& out);
    void Click(eng::Entity& e, std::vector<headless::ScriptEvent>& out);
    void Pointer(bool down, std::vector<headless::ScriptEvent>& out);
    void StartSwipe(std::vector<headless::ScriptEvent>& out);
    void Schedule(long frame, headless::ScriptEvent e);
    void Direct(const std::string& what);
    void Note(headless::Verb verb, std::string name, std::string word, std::vector<headless::ScriptEvent>& out,
              double a = 0, double b = 0);
    bool Track();  // after a frame: statistics and the end of the run; false when it is over
    bool Covered();  // a full-screen ad is on screen (asked at most once a frame)

    SoakOptions options_;
    std::unique_ptr<app::HeadlessSession> session_;
    std::unique_ptr<Dice> dice_;
    Invariants invariants_;
    SoakResult result_;
    std::vector<Pending> pending_;
    std::vector<std::string> buttons_;  // the input map's buttons
    long frame_ = 0;                    // the frame being planned
    bool swiping_ = false;
    bool keyN_ = false;
    bool dropDown_ = false;
    long inMenu_ = 0;                   // frames spent in a scene without a game
    long gameOverAt_ = -1;              // the frame the current game ended
    eng::Ref<eng::Component> lastGame_;
    bool lastOver_ = false;
    int lastScore_ = 0;
    bool over_ = false;
    double lastTime_ = -1;
    bool stoodStill_ = false;            // game time did not move in the last frame
    long coveredAt_ = -1;
    bool covered_ = false;
    double skill_ = 0;                   // the share of pieces played with some sense
    eng::Ref<eng::Component> aimPiece_;  // the piece the player last looked at
    bool aiming_ = false;
    bool aimPlanned_ = false;
    bool aimDropped_ = false;
    int aimX_ = 0;
    int aimSteps_ = 0;
};

}  // namespace soak
