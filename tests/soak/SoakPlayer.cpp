#include "tests/soak/SoakPlayer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/ui/FocusGroup.h"
#include "engine/ui/Ui.h"
#include "game/GameHooks.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/frontend/Lesson.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Vectorf.h"
#include "game/input/JoyButton.h"

namespace soak {

using headless::ScriptEvent;
using headless::Verb;

// splitmix64: the same numbers on every platform and standard library, so a seed is a replay.
class SoakPlayer::Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull ^ 0x5DEECE66Dull) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    long Below(long n) { return static_cast<long>(Next() % static_cast<std::uint64_t>(n)); }
    long Range(long lo, long hi) { return lo + Below(hi - lo + 1); }
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
    // An index into `weights`, drawn in proportion to them (some weight must be above 0).
    std::size_t Pick(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = static_cast<double>(Next() >> 11) * 0x1.0p-53 * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i]) return i;
            r -= weights[i];
        }
        return weights.size() - 1;
    }

private:
    std::uint64_t state_;
};

struct SoakPlayer::Pending {
    long frame = 0;
    ScriptEvent event;
    bool dropUp = false;  // the pointer on the drop button goes up
};

namespace {

// Script names are one word of printable ASCII without '#'.
bool ScriptCanName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F && c != '#'; });
}

eng::Entity* DropButton(eng::World& w) {
    if (auto* j = w.FindComponent<game::JoyButton>()) return &j->entity();
    return nullptr;
}

// A full-screen ad holds the world still until the player dismisses it.
bool AdOnScreen(eng::World& w) {
    const nlohmann::json ads = game::DumpAds(w);
    return ads.is_object() && ads.contains("onScreen") && !ads["onScreen"].is_null();
}

bool Binds(const eng::Button& b, std::string_view operation) {
    return std::any_of(b.onClick.begin(), b.onClick.end(), [&](const eng::ButtonBinding& x) { return x.operation == operation; });
}

// Every on-screen button a player could press now.
std::vector<eng::Button*> ShownButtons(eng::World& w) {
    std::vector<eng::Button*> out;
    for (eng::Entity* e : w.entities()) {
        if (!e->alive() || e->isTemplate() || !e->ActiveInHierarchy()) continue;
        if (auto* b = e->GetComponent<eng::Button>(); b && b->ActiveAndEnabled() && b->interactable) out.push_back(b);
    }
    return out;
}

// Where the piece would do best if it went straight down after moving sideways by dx: rows
// completed first, then a low landing with few holes under it. Lets the random player clear rows
// and reach later levels now and then, which pure chance hardly ever does. `jitter` (one small
// number per shift, from -width to width) breaks ties.
int BestShift(const game::Board& board, const game::Shape& piece, const std::vector<double>& jitter) {
    std::vector<std::pair<int, int>> cells;
    for (const eng::Entity* c : piece.Cells())
        if (c->alive()) cells.emplace_back(game::Vectorf::Cell(c->Position().x), game::Vectorf::Cell(c->Position().y));
    auto fits = [&](int dx, int dy) {
        for (const auto& [x, y] : cells) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || nx >= board.width || ny < 0 || ny >= board.height || board.At(nx, ny)) return false;
        }
        return true;
    };
    int best = 0;
    double bestScore = -1e9;
    for (int dx = -board.width; dx <= board.width; ++dx) {
        if (!fits(dx, 0)) continue;
        int drop = 0;
        while (fits(dx, -drop - 1)) ++drop;
        std::vector<std::pair<int, int>> landed;
        for (const auto& [x, y] : cells) landed.emplace_back(x + dx, y - drop);
        auto filled = [&](int x, int y) {
            return board.At(x, y) || std::find(landed.begin(), landed.end(), std::make_pair(x, y)) != landed.end();
        };
        int rows = 0, top = 0, holes = 0;
        for (const auto& [x, y] : landed) {
            top = std::max(top, y);
            if (y > 0 && !filled(x, y - 1)) ++holes;
        }
        for (int y = 0; y < board.height; ++y) {
            bool full = true;
            for (int x = 0; x < board.width && full; ++x) full = filled(x, y);
            rows += full;
        }
        const double score = rows * 100.0 - top * 2.0 - holes * 4.0 + jitter[static_cast<std::size_t>(dx + board.width)];
        if (score > bestScore) {
            bestScore = score;
            best = dx;
        }
    }
    return best;
}

}  // namespace

headless::Options SoakPlayer::SessionOptions(const SoakOptions& options) {
    headless::Options o;
    o.headless = true;
    o.scene = "Game";
    o.seed = options.seed;
    o.assetsDir = options.assetsDir;
    o.fullCellSteps = options.fullCellSteps;
    return o;
}

SoakPlayer::SoakPlayer(SoakOptions options)
    : options_(std::move(options)),
      session_(std::make_unique<app::HeadlessSession>(SessionOptions(options_), "", "soak-" + std::to_string(options_.seed))),
      dice_(std::make_unique<Dice>(options_.seed)) {
    result_.seed = options_.seed;
    // Some players leave everything to chance and lose fast; others clear rows and level up.
    static constexpr double kSkills[] = {0.0, 0.3, 0.6, 0.85};
    skill_ = kSkills[dice_->Below(4)];
    for (const auto& [name, keys] : session_->world().input().map().buttons) buttons_.push_back(name);
}

SoakPlayer::~SoakPlayer() = default;

bool SoakPlayer::Covered() {
    if (coveredAt_ != frame_) {
        coveredAt_ = frame_;
        covered_ = AdOnScreen(session_->world());
    }
    return covered_;
}

void SoakPlayer::Note(Verb verb, std::string name, std::string word, std::vector<ScriptEvent>& out, double a, double b) {
    // On-screen elements cannot be reached under a full-screen ad (one may have opened in the
    // frame that just ran, before game time could show it).
    if ((verb == Verb::Click || verb == Verb::Call || verb == Verb::Pointer) && Covered()) return;
    ScriptEvent e;
    e.frame = frame_;
    e.verb = verb;
    e.name = std::move(name);
    e.word = std::move(word);
    e.a = a;
    e.b = b;
    out.push_back(std::move(e));
}

void SoakPlayer::Schedule(long frame, ScriptEvent e) {
    Pending p;
    p.frame = frame;
    p.event = std::move(e);
    pending_.push_back(std::move(p));
}

void SoakPlayer::Direct(const std::string& what) { result_.unscripted.push_back("frame " + std::to_string(frame_) + ": " + what); }

SoakResult SoakPlayer::Run() {
    eng::World& w = session_->world();
    while (!over_ && !w.QuitRequested()) {
        frame_ = w.FramesRun();
        if (frame_ >= options_.maxFrames) break;
        try {
            std::vector<ScriptEvent> events;
            PlanFrame(events);
            if (!events.empty()) {
                session_->Add(headless::FormatInputScript(events));
                result_.events.insert(result_.events.end(), events.begin(), events.end());
            }
            session_->Step();
        } catch (const std::exception& e) {
            result_.failure = "frame " + std::to_string(frame_) + ": the game threw: " + e.what();
        }
        result_.frames = w.FramesRun();
        if (result_.failure.empty()) {
            const std::string what = invariants_.Check(w);
            if (!what.empty()) result_.failure = "frame " + std::to_string(frame_) + ": " + what;
        }
        if (!result_.failure.empty()) {
            result_.failFrame = frame_;
            break;
        }
        if (!Track()) break;
    }
    return result_;
}

void SoakPlayer::PlanFrame(std::vector<ScriptEvent>& out) {
    // What was started earlier ends now: releases, key-ups, the rest of a swipe, a pointer-up.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->frame <= frame_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        if (p.dropUp) {
            Pointer(false, out);
            continue;
        }
        p.event.frame = frame_;
        if (p.event.verb == Verb::Key && p.event.name == "N") keyN_ = false;
        if (p.event.verb == Verb::Touch && (p.event.word == "ended" || p.event.word == "cancelled")) swiping_ = false;
        out.push_back(std::move(p.event));
    }
    // A full-screen ad holds the world still; while it covers the game a player can only watch
    // it, then dismiss it.
    if (stoodStill_ && Covered()) {
        if (dice_->Chance(0.03)) Note(Verb::Ad, "close", {}, out);
        return;
    }
    if (session_->world().FindComponent<game::GameController>()) PlanGame(out);
    else PlanMenu(out);
}

void SoakPlayer::PlanMenu(std::vector<ScriptEvent>& out) {
    eng::World& w = session_->world();
    ++inMenu_;
    if (dice_->Chance(0.1)) Note(Verb::Tap, buttons_[static_cast<std::size_t>(dice_->Below(static_cast<long>(buttons_.size())))], {}, out);
    // The menu by keyboard and pointer alike: steering keys and clicks open the settings, step
    // the key repeat, switch the ghost and rebind keys (a row takes the next key pressed).
    static constexpr const char* kMenuKeys[] = {"Up", "Down", "Left", "Right", "Tab", "Enter", "Escape", "PadA", "Q"};
    if (dice_->Chance(0.2)) {
        ScriptEvent up;
        up.verb = Verb::Key;
        up.name = kMenuKeys[static_cast<std::size_t>(dice_->Below(static_cast<long>(std::size(kMenuKeys))))];
        up.word = "up";
        Note(Verb::Key, up.name, "down", out);
        Schedule(frame_ + 1, std::move(up));
    }
    eng::FocusGroup* panel = eng::FocusGroup::Top(w);
    if (panel && dice_->Chance(0.15)) {
        const std::vector<eng::Entity*> shown = panel->Buttons();
        if (!shown.empty()) Click(*shown[static_cast<std::size_t>(dice_->Below(static_cast<long>(shown.size())))], out);
    }
    // With the settings or the key panel up a player stays a while.
    if (inMenu_ < 5 || !dice_->Chance(panel && panel->layer > 0 ? 0.02 : 0.08)) return;
    for (eng::Button* b : ShownButtons(w))
        if (Binds(*b, "PlayButton")) return Click(b->entity(), out);
    if (options_.scriptableOnly) {
        over_ = true;  // no script line leads out of a menu without a play button
        return;
    }
    if (Covered()) return;
    w.LoadScene("Game");
    Direct("scene load of 'Game' from the menu, which has no play button");
}

void SoakPlayer::PlanGame(std::vector<ScriptEvent>& out) {
    eng::World& w = session_->world();
    auto* gc = w.FindComponent<game::GameController>();

    // The first game's lesson: sooner or later a player skips it.
    if (const auto* lesson = w.FindComponent<game::Lesson>(); lesson && lesson->step() >= 0 && dice_->Chance(0.02))
        for (eng::Button* b : ShownButtons(w))
            if (Binds(*b, "Skip")) return Click(b->entity(), out);
    if (!gc->isPaused && !gc->gameOver() && Aim(*gc, out)) return;
    if (!dice_->Chance(gc->isPaused ? 0.15 : 0.35)) return;
    enum Action { TapButton, PressButton, ReleaseButton, KeyN, Swipe, ClickButton, DropDown, DropUp, CallHold, CallTurn, HardDrop };
    const std::vector<double> weights = {30, 14, 2, 4, 6, gc->isPaused ? 40.0 : 8.0, 5, 1, 3, 6, 2};
    const std::size_t pauseIndex =
        static_cast<std::size_t>(std::find(buttons_.begin(), buttons_.end(), "Pause") - buttons_.begin());
    auto someButton = [&] {
        // Pausing is one button of many, but one pause in a few hundred frames is plenty.
        std::vector<double> bw(buttons_.size(), 1.0);
        if (pauseIndex < bw.size()) bw[pauseIndex] = 0.05;
        return buttons_[dice_->Pick(bw)];
    };
    switch (static_cast<Action>(dice_->Pick(weights))) {
        case TapButton: Note(Verb::Tap, someButton(), {}, out); break;
        case PressButton: {
            const std::string b = someButton();
            Note(Verb::Press, b, {}, out);
            ScriptEvent up;
            up.verb = Verb::Release;
            up.name = b;
            Schedule(frame_ + dice_->Range(1, 45), std::move(up));
            break;
        }
        case ReleaseButton: Note(Verb::Release, someButton(), {}, out); break;
        case KeyN: {
            if (keyN_) break;
            keyN_ = true;
            Note(Verb::Key, "N", "down", out);
            ScriptEvent up;
            up.verb = Verb::Key;
            up.name = "N";
            up.word = "up";
            Schedule(frame_ + dice_->Range(1, 25), std::move(up));
            break;
        }
        case Swipe:
            if (!swiping_) StartSwipe(out);
            break;
        case ClickButton: ClickSomeButton(out); break;
        case DropDown:
            if (dropDown_) break;
            Pointer(true, out);
            break;
        case DropUp: Pointer(false, out); break;
        case CallHold: Note(Verb::Call, "GameController.Hold", {}, out); break;
        case CallTurn: Note(Verb::Call, "GameController.Turn", {}, out); break;
        case HardDrop: {
            // Its key or pad button, held a little, or the operation itself.
            const char* ways[] = {"X", "PadY"};
            if (dice_->Chance(0.3)) {
                Note(Verb::Call, "GameController.HardDrop", {}, out);
                break;
            }
            const std::string key = ways[dice_->Below(2)];
            Note(Verb::Key, key, "down", out);
            ScriptEvent up;
            up.verb = Verb::Key;
            up.name = key;
            up.word = "up";
            Schedule(frame_ + dice_->Range(1, 20), std::move(up));
            break;
        }
    }
}

bool SoakPlayer::Aim(game::GameController& gc, std::vector<ScriptEvent>& out) {
    game::Shape* piece = gc.activeShape.get();
    game::Board* board = gc.board();
    if (!piece || !board) return false;
    if (aimPiece_.get() != piece) {
        // Each piece is either played with some sense, so that rows clear and levels go up, or
        // left to chance.
        aimPiece_ = piece;
        aiming_ = dice_->Chance(skill_);
        aimPlanned_ = false;
        aimDropped_ = false;
        aimSteps_ = 0;
    }
    if (!aiming_) return false;
    // A piece grows in at the spawn point, which puts it back there every frame until it is grown.
    if (aimDropped_ || piece->entity().LossyScale() < 0.999f) return true;
    if (!aimPlanned_) {
        aimPlanned_ = true;
        std::vector<double> jitter(static_cast<std::size_t>(2 * board->width + 1));
        for (double& j : jitter) j = static_cast<double>(dice_->Below(100)) * 0.001;
        aimX_ = game::Vectorf::Cell(piece->entity().Position().x) + BestShift(*board, *piece, jitter);
    }
    const int dx = aimX_ - game::Vectorf::Cell(piece->entity().Position().x);
    if (dx != 0 && ++aimSteps_ < 16) {
        Note(Verb::Call, dx > 0 ? "GameController.MoveRight" : "GameController.MoveLeft", {}, out);
        return true;
    }
    aimDropped_ = true;
    const long how = dice_->Below(3);
    if (how == 0) {
        Note(Verb::Tap, "HardDrop", {}, out);
    } else if (how == 1) {
        if (!dropDown_) Pointer(true, out);
    } else {
        Note(Verb::Press, "FastDrop", {}, out);
        ScriptEvent up;
        up.verb = Verb::Release;
        up.name = "FastDrop";
        Schedule(frame_ + 30, std::move(up));
    }
    return true;
}

void SoakPlayer::ClickSomeButton(std::vector<ScriptEvent>& out) {
    eng::World& w = session_->world();
    const std::vector<eng::Button*> shown = ShownButtons(w);
    if (shown.empty()) return;
    const auto* gc = w.FindComponent<game::GameController>();
    const bool paused = gc && gc->isPaused;
    std::vector<double> weights;
    for (const eng::Button* b : shown) {
        double wgt = 1;
        if (Binds(*b, "TogglePause")) wgt = paused ? 3 : 0.1;
        if (Binds(*b, "Restart") || Binds(*b, "RestartReward") || Binds(*b, "HomeButton") || Binds(*b, "HomeButtonReward"))
            wgt = 0.5;
        weights.push_back(wgt);
    }
    Click(shown[dice_->Pick(weights)]->entity(), out);
}

void SoakPlayer::Click(eng::Entity& e, std::vector<ScriptEvent>& out) {
    eng::World& w = session_->world();
    if (ScriptCanName(e.name()) && w.FindByName(e.name()) == &e) return Note(Verb::Click, e.name(), {}, out);
    // A click runs the button's bindings in order; a `call` line runs the same operation on the
    // same component whenever that component is the one the script finds for its type.
    const auto* button = e.GetComponent<eng::Button>();
    if (!button) return;
    std::vector<ScriptEvent> calls;
    bool same = true;
    for (const eng::ButtonBinding& b : button->onClick) {
        eng::Entity* target = b.target.get();
        const eng::TypeInfo* type = w.types().Find(b.type);
        if (!target) continue;  // a click skips it too
        eng::Component* bound = nullptr;
        for (eng::Component* c : target->components())
            if (c->alive() && c->type().name == b.type) {
                bound = c;
                break;
            }
        if (!bound) continue;
        if (!type || w.FindComponent(*type) != bound || !type->Operation(b.operation) || !ScriptCanName(b.type + "." + b.operation)) {
            same = false;
            break;
        }
        ScriptEvent c;
        c.frame = frame_;
        c.verb = Verb::Call;
        c.name = b.type + "." + b.operation;
        calls.push_back(std::move(c));
    }
    if (same) {
        out.insert(out.end(), calls.begin(), calls.end());
        return;
    }
    if (options_.scriptableOnly || Covered()) return;
    w.Click(e);
    Direct("click on '" + e.name() + "'");
}

void SoakPlayer::Pointer(bool down, std::vector<ScriptEvent>& out) {
    eng::World& w = session_->world();
    eng::Entity* drop = DropButton(w);
    if (!drop) return;
    if (down) {
        dropDown_ = true;
        Pending p;
        p.frame = frame_ + dice_->Range(1, 90);
        p.dropUp = true;
        pending_.push_back(std::move(p));
    } else {
        dropDown_ = false;
    }
    const char* word = down ? "down" : "up";
    if (ScriptCanName(drop->name()) && w.FindByName(drop->name()) == drop) return Note(Verb::Pointer, drop->name(), word, out);
    if (options_.scriptableOnly || Covered()) return;
    if (down) w.PointerDown(*drop);
    else w.PointerUp(*drop);
    Direct(std::string("pointer ") + word + " on '" + drop->name() + "'");
}

void SoakPlayer::StartSwipe(std::vector<ScriptEvent>& out) {
    swiping_ = true;
    double x = static_cast<double>(dice_->Range(100, 980)), y = static_cast<double>(dice_->Range(300, 1700));
    Note(Verb::Touch, {}, "began", out, x, y);
    // Mostly along one axis, as a finger swipes; sometimes a diagonal that the dominant axis decides.
    static constexpr double kDirs[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7, 0.5}, {-0.4, -0.8}};
    const auto& d = kDirs[dice_->Below(6)];
    long at = frame_;
    const long steps = dice_->Range(1, 5);
    for (long i = 0; i < steps; ++i) {
        at += dice_->Range(1, 3);
        const double len = static_cast<double>(dice_->Range(5, 200));
        x = std::clamp(std::round(x + d[0] * len), 0.0, 1080.0);
        y = std::clamp(std::round(y + d[1] * len), 0.0, 1920.0);
        ScriptEvent e;
        e.verb = Verb::Touch;
        e.word = dice_->Chance(0.1) ? "stationary" : "moved";
        e.a = x;
        e.b = y;
        Schedule(at, std::move(e));
    }
    ScriptEvent end;
    end.verb = Verb::Touch;
    end.word = dice_->Chance(0.1) ? "cancelled" : "ended";
    end.a = x;
    end.b = y;
    Schedule(at + dice_->Range(1, 3), std::move(end));
}

bool SoakPlayer::Track() {
    eng::World& w = session_->world();
    stoodStill_ = w.TimeExact() == lastTime_;
    lastTime_ = w.TimeExact();
    if (auto* gc = w.FindComponent<game::GameController>()) {
        if (lastGame_.get() != gc) {
            lastGame_ = gc;
            ++result_.games;
            lastOver_ = false;
            gameOverAt_ = -1;
            lastScore_ = 0;
            inMenu_ = 0;
        }
        if (gc->gameOver() && !lastOver_) {
            lastOver_ = true;
            gameOverAt_ = frame_;
            ++result_.gameOvers;
        }
        if (const game::ScoreManager* sm = gc->scoreManager()) {
            if (sm->score() > lastScore_) ++result_.scorings;
            lastScore_ = sm->score();
            result_.bestScore = std::max(result_.bestScore, sm->score());
            result_.bestLevel = std::max(result_.bestLevel, sm->level);
        }
    }
    if (gameOverAt_ >= 0 && frame_ - gameOverAt_ >= options_.tailFrames) return false;
    return !over_;
}

}  // namespace soak
