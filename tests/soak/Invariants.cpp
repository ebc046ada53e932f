#include "tests/soak/Invariants.h"

#include <set>
#include <utility>

#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "game/core/Vectorf.h"

namespace soak {
namespace {

constexpr const char* kHighscoreKey = "highscore";

// Appended, not `"(" + std::to_string(...)`: g++ 12 at -O3 warns falsely (-Wrestrict) on that.
std::string Slot(int x, int y) {
    std::string s = "(";
    s += std::to_string(x);
    s += ", ";
    s += std::to_string(y);
    s += ")";
    return s;
}

// The grid, landed and active-piece tests share this conversion, so they agree on which slot a
// cell is in.
std::pair<int, int> RoundedCell(const eng::Entity& cell) {
    const eng::Vec3 p = cell.Position();
    return {game::Vectorf::Cell(p.x), game::Vectorf::Cell(p.y)};
}

std::string Describe(const eng::Entity& cell) {
    const std::string piece = cell.parent() ? cell.parent()->name() : std::string("no piece");
    return "'" + cell.name() + "' of '" + piece + "'";
}

// Rows cleared by one landing, from the points it earned at `level`; 0 when no count fits.
int RowsFor(int points, int level) {
    // The level test comes first and keeps the remainder from dividing by zero. If two rows are
    // worth 100, then 200 points at level 2 give 2 rows, while 150 points match nothing and give
    // 0.
    if (level < 1 || points % level != 0) return 0;
    for (int rows = game::ScoreManager::minLines; rows <= game::ScoreManager::maxLines; ++rows)
        if (game::ScoreManager::LinePoints(rows) * level == points) return rows;
    return 0;
}

}  // namespace

std::string Invariants::Check(eng::World& world) {
    std::string what;
    // Without a game controller only the store and the added rules are checked.
    if (auto* gc = world.FindComponent<game::GameController>()) what = CheckGame(world, *gc);
    if (what.empty()) what = CheckStore(world);
    // The test sits at the top of the loop, so an earlier message is kept and the remaining rules
    // do not run on a world already known to be broken.
    for (const Rule& rule : rules_) {
        if (!what.empty()) break;
        what = rule(world);
    }
    return what;
}

std::string Invariants::CheckGame(eng::World& world, game::GameController& gc) {
    if (game_.get() != &gc) {
        game_ = &gc;
        hadPiece_ = false;
        rewards_ = 0;
        wasPaused_ = false;
    }
    if (!hadPiece_) {
        // Before its first piece the scene is still starting: nothing to hold it to yet.
        if (!gc.activeShape) return {};
        hadPiece_ = true;
        const game::ScoreManager* sm = gc.scoreManager();
        if (!sm) return "the game has no score manager";
        // A game starts at the player's start level (1 unless the settings say otherwise), with
        // that level's lines to go.
        const int startLevel = game::ScoreManager::StartLevel(world.store());
        const int startLines = sm->linesPerLevel * startLevel + 1;
        if (gc.rewardsTaken() > 0) {
            // A reward came with the first piece: the game started fresh, then carried on.
            score_ = 0;
            level_ = startLevel;
            lines_ = startLines;
        } else {
            score_ = sm->score();
            level_ = sm->level;
            lines_ = sm->lines();
        }
        if (score_ != 0 || level_ != startLevel || lines_ != startLines)
            return "a new game starts at score " + std::to_string(score_) + ", level " + std::to_string(level_) +
                   ", lines " + std::to_string(lines_) + " instead of 0, " + std::to_string(startLevel) + ", " +
                   std::to_string(startLines);
    }
    std::string what = CheckLiveness(gc);
    if (what.empty()) what = CheckBoard(world, gc);
    if (what.empty()) what = CheckPause(gc);
    if (what.empty()) what = CheckCarriedScore(gc);
    if (what.empty()) what = CheckScore(gc);
    return what;
}

// Once the game is over the active piece may be gone; the ghost is asked for only while there is a
// piece.
std::string Invariants::CheckLiveness(game::GameController& gc) const {
    if (!gc.gameOver() && !gc.activeShape) return "no live active piece while the game is on";
    if (gc.activeShape) {
        if (!gc.ghost) return "the game has no ghost";
        if (!gc.ghost->copy()) return "the active piece has no live ghost copy";
    }
    const game::Spawner* sp = gc.spawner();
    if (!sp) return "the game has no spawner";
    for (std::size_t i = 0; i < sp->queue().size(); ++i)
        if (!sp->queue()[i]) return "queue entry " + std::to_string(i) + " is not a live piece";
    if (sp->queue().size() != 3) return "the queue holds " + std::to_string(sp->queue().size()) + " entries, not 3";
    return {};
}

// Works in both directions, grid to cells and then cells to grid, because either one alone would
// miss a cell that only the other side knows. The active piece is then tested against the landed
// cells and against itself.
std::string Invariants::CheckBoard(eng::World& world, game::GameController& gc) const {
    const game::Board* board = gc.board();
    if (!board) return "the game has no board";

    // Every stored slot holds a live cell that sits exactly there.
    for (int x = 0; x < board->width; ++x)
        for (int y = 0; y < board->height; ++y) {
            const eng::Entity* cell = board->At(x, y);
            if (!cell) continue;
            if (!cell->alive() || cell->isTemplate()) return "grid slot " + Slot(x, y) + " holds a dead or template cell";
            const auto [cx, cy] = RoundedCell(*cell);
            if (cx != x || cy != y)
                return "grid slot " + Slot(x, y) + " holds " + Describe(*cell) + ", which sits at " + Slot(cx, cy);
        }

    // Pieces still in play are not landed: the active one, the queue, the held one, the ghost.
    std::set<const eng::Entity*> inPlay;
    // Null pieces are skipped, so an empty hold or a ghost without a copy adds nothing.
    auto keep = [&inPlay](const game::Shape* s) {
        if (s) inPlay.insert(&s->entity());
    };
    const game::Shape* active = gc.activeShape.get();
    keep(active);
    if (gc.ghost) keep(gc.ghost->copy());
    if (const game::Holder* h = gc.holder()) keep(h->heldShape.get());
    if (const game::Spawner* sp = gc.spawner())
        for (const auto& q : sp->queue()) keep(q.get());

    // Whatever piece is neither a template nor in play counts as landed, so a new place that keeps
    // pieces must be added to inPlay or its cells will be reported.
    for (const game::Shape* piece : world.FindComponents<game::Shape>()) {
        const eng::Entity* e = &piece->entity();
        if (e->isTemplate() || inPlay.count(e)) continue;
        for (const eng::Entity* cell : e->children()) {
            if (!cell->alive()) continue;
            const auto [x, y] = RoundedCell(*cell);
            // Compares identity, not just occupancy: of two landed cells in one slot, the one the
            // grid does not store is reported.
            if (board->At(x, y) != cell)
                return "landed cell " + Describe(*cell) + " at " + Slot(x, y) + " is not in the grid there";
        }
    }

    if (active) {
        std::set<std::pair<int, int>> taken;
        // A piece growing in has its cells drawn together at the spawn point.
        const bool fullSize = active->entity().LossyScale() > 0.999f;
        // Sharing a slot with a landed cell is a breach at any size; only overlap within the piece
        // is excused while it grows.
        for (const eng::Entity* cell : active->Cells()) {
            if (!cell->alive()) continue;
            const auto [x, y] = RoundedCell(*cell);
            if (const eng::Entity* landed = board->At(x, y))
                return "active cell " + Describe(*cell) + " shares slot " + Slot(x, y) + " with landed cell " + Describe(*landed);
            // The insert must stay on the left of the test, so that the slot is recorded whatever
            // the size.
            if (!taken.insert({x, y}).second && fullSize)
                return "two cells of the active piece '" + active->entity().name() + "' share slot " + Slot(x, y);
        }
    }
    return {};
}

// Behind the pause panel the game stands still: the same piece at the same place, the same piece
// held, whatever the player presses.
std::string Invariants::CheckPause(game::GameController& gc) {
    game::Shape* piece = gc.activeShape.get();
    const game::Holder* holder = gc.holder();
    game::Shape* held = holder ? holder->heldShape.get() : nullptr;
    const eng::Vec3 at = piece ? piece->entity().Position() : eng::Vec3{};
    std::string what;
    // Needs two paused calls in a row: the first one only records the state that the next is
    // compared with.
    if (gc.isPaused && wasPaused_) {
        if (piece != pausedPiece_.get() || held != pausedHeld_.get()) what = "the piece changed while paused";
        else if (piece && !(at == pausedAt_)) what = "the piece moved while paused";
    }
    // Recorded on every call, paused or not, so the state is there when a pause begins.
    wasPaused_ = gc.isPaused;
    pausedPiece_ = piece;
    pausedHeld_ = held;
    pausedAt_ = at;
    return what;
}

// A watched rewarded video hands an ended game's score, level and lines on to the new one: the
// score may jump then, up and only up, to values that a game can have.
std::string Invariants::CheckCarriedScore(game::GameController& gc) {
    // Acts only when the reward count changes. It then takes the new values as the baseline, so
    // CheckScore, which runs next, finds nothing changed.
    if (gc.rewardsTaken() == rewards_) return {};
    rewards_ = gc.rewardsTaken();
    const game::ScoreManager* sm = gc.scoreManager();
    if (!sm) return "the game has no score manager";
    if (sm->score() < score_) return "a reward lowered the score";
    if (sm->level < 1 || sm->lines() < 1 || sm->lines() > sm->linesPerLevel * sm->level + 1)
        return "a reward left level " + std::to_string(sm->level) + " with lines " + std::to_string(sm->lines());
    score_ = sm->score();
    level_ = sm->level;
    lines_ = sm->lines();
    return {};
}

// An unchanged score must leave level and lines alone; a higher one must fit a single landing.
std::string Invariants::CheckScore(game::GameController& gc) {
    const game::ScoreManager* sm = gc.scoreManager();
    if (!sm) return "the game has no score manager";
    const int score = sm->score(), level = sm->level, lines = sm->lines();
    // Built before the members are overwritten below, so the message can show both sides.
    const std::string was = " (was score " + std::to_string(score_) + ", level " + std::to_string(level_) + ", lines " +
                            std::to_string(lines_) + "; now " + std::to_string(score) + ", " + std::to_string(level) +
                            ", " + std::to_string(lines) + ")";
    std::string what;
    if (score < score_) {
        what = "the score fell";
    } else if (score == score_) {
        if (level != level_ || lines != lines_) what = "level or lines changed without a score";
    } else {
        // Points are matched with the level before the landing. With 2 lines per level, level 1
        // and 3 lines to go, one row for 40 leaves 2 lines at level 1. Four rows for 1200 leave
        // -1, so level 2 must start with 2 x 2 + 1 = 5 lines and the surplus is dropped.
        const int rows = RowsFor(score - score_, level_);
        const int leftover = lines_ - rows;
        if (rows == 0) what = "the score grew by " + std::to_string(score - score_) + ", not 40/100/300/1200 x level";
        else if (level == level_ + 1 && leftover > 0) what = "the level went up with lines still to go";
        else if (level == level_ + 1 && lines != sm->linesPerLevel * level + 1) what = "a new level starts with the wrong lines";
        else if (level == level_ && leftover <= 0) what = "the lines ran out without a level-up";
        else if (level == level_ && lines != leftover) what = "the lines did not drop by the rows cleared";
        else if (level != level_ && level != level_ + 1) what = "the level moved by more than one";
    }
    if (what.empty() && (lines < 1 || lines > sm->linesPerLevel * level + 1)) what = "lines outside 1..(2 x level + 1)";
    // Updated even after a breach, so the next frame is judged from the new values and does not
    // repeat the message.
    score_ = score;
    level_ = level;
    lines_ = lines;
    return what.empty() ? what : what + was;
}

std::string Invariants::CheckStore(eng::World& world) {
    const eng::Store& store = world.store();
    // A missing key is fine until a best score has been seen once.
    if (!store.Has(kHighscoreKey)) {
        if (haveBest_) return "the store lost its highscore (was " + std::to_string(best_) + ")";
        return {};
    }
    const int v = store.Get(kHighscoreKey);
    // Returns before best_ changes, so a fallen highscore is reported on every call until it is
    // back up.
    if (haveBest_ && v < best_) return "the stored highscore fell from " + std::to_string(best_) + " to " + std::to_string(v);
    haveBest_ = true;
    best_ = v;
    return {};
}

}  // namespace soak
