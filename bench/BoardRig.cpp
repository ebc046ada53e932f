#include "bench/BoardRig.h"

#include <algorithm>
#include <stdexcept>

#include "game/GameHooks.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Vectorf.h"

namespace bench {
namespace {

// The falling piece moves down one row per drop interval (0.6 s, 36 frames, at the first level);
// lifting it back more often than that keeps it clear of the highest landed row.
constexpr long kLiftEvery = 16;
// Frames after the set-up, so that the landings' row checks and the spawn growth are over.
constexpr long kSettleFrames = 60;
// The piece that falls while frames are measured, the same on every board.
constexpr const char* kFallingKind = "ShapeT";

void Require(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

}  // namespace

BoardKind ParseBoardKind(const std::string& word) {
    if (word == "empty") return BoardKind::Empty;
    if (word == "full") return BoardKind::Full;
    throw std::invalid_argument("board must be 'empty' or 'full', got '" + word + "'");
}

const char* BoardKindName(BoardKind kind) { return kind == BoardKind::Empty ? "empty" : "full"; }

const std::vector<Placement>& FullBoardPlacements() {
    // Columns 0..8 filled to row 21, column 9 left open: nine cells in each of the 22 rows below
    // the spawn rows, and no row complete. 40 + 5 + 3 + 2 = 50 pieces, 198 cells.
    static const std::vector<Placement> list = [] {
        std::vector<Placement> l;
        for (int level = 0; level < 10; ++level)
            for (int column : {0, 2, 4, 6}) l.push_back({"ShapeO", column});  // rows 0..19
        for (int i = 0; i < 5; ++i) l.push_back({"ShapeI", 8});                // upright, rows 0..19
        for (int column : {0, 2, 4}) l.push_back({"ShapeO", column});          // rows 20..21
        l.push_back({"ShapeI1", 6});                                            // row 20, columns 6..8
        l.push_back({"ShapeI1", 6});                                            // row 21
        return l;
    }();
    return list;
}

BoardRig::BoardRig(BoardKind kind, const std::string& assetsDir) {
    headless::Options o;
    o.headless = true;
    o.scene = "Game";
    o.seed = 1;
    o.assetsDir = assetsDir;
    session_ = std::make_unique<app::HeadlessSession>(o, "", "bench");
    session_->Run(2);  // the scene's starts: the spawner's queue and the first piece
    if (kind == BoardKind::Full)
        for (const Placement& p : FullBoardPlacements()) DropPiece(p);
    StartFallingPiece();
    Run(kSettleFrames);
    landings_ = 0;
    if (GameOver()) throw std::runtime_error("the game ended while the board was set up");
    if (kind == BoardKind::Full) {
        if (CompleteRows() != 0) throw std::runtime_error("the full board has a complete row");
        const int expected = 198;
        if (LandedCells() != expected)
            throw std::runtime_error("the full board holds " + std::to_string(LandedCells()) + " cells, not " +
                                     std::to_string(expected));
    }
}

BoardRig::~BoardRig() = default;

game::GameController& BoardRig::Controller() const {
    eng::Entity* e = session_->world().FindByTag("GameController");
    game::GameController* gc = e ? e->GetComponent<game::GameController>() : nullptr;
    if (!gc) throw std::runtime_error("the Game scene has no GameController");
    return *gc;
}

void BoardRig::DropPiece(const Placement& p) {
    eng::World& w = session_->world();
    Require(game::ScenarioSpawn(w, p.kind), p.kind);
    game::GameController& gc = Controller();
    game::Shape* piece = gc.activeShape.get();
    if (!piece) throw std::runtime_error(std::string("no active piece after spawning ") + p.kind);
    int left = 1 << 20;
    for (const eng::Entity* c : piece->Cells()) left = std::min(left, game::Vectorf::Cell(c->Position().x));
    Require(game::ScenarioMove(w, p.column - left, 0), p.kind);
    // A hard drop through the controller's own gravity step, so the landing is the game's.
    for (int guard = 0; guard < 64 && gc.activeShape.get() == piece; ++guard) gc.MoveDown();
    if (gc.activeShape.get() == piece) throw std::runtime_error(std::string(p.kind) + " never landed");
    if (gc.gameOver()) throw std::runtime_error(std::string(p.kind) + " in column " + std::to_string(p.column) + " ended the game");
    session_->Run(2);
}

void BoardRig::StartFallingPiece() {
    Require(game::ScenarioSpawn(session_->world(), kFallingKind), kFallingKind);
    falling_ = Controller().activeShape;
    if (!falling_) throw std::runtime_error("no falling piece");
    spawnAt_ = falling_->entity().Position();
}

void BoardRig::Lift() {
    game::Shape* s = falling_.get();
    if (!s || Controller().activeShape.get() != s) {
        ++landings_;
        return;
    }
    s->entity().SetPosition(spawnAt_);
}

void BoardRig::Step() {
    session_->Step();
    if (++frames_ % kLiftEvery == 0) Lift();
}

void BoardRig::Run(long frames) {
    for (long i = 0; i < frames; ++i) Step();
}

int BoardRig::LandedCells() const {
    const game::Board* b = Controller().board();
    int n = 0;
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) n += b->At(x, y) ? 1 : 0;
    return n;
}

int BoardRig::CompleteRows() const {
    const game::Board* b = Controller().board();
    int n = 0;
    for (int y = 0; y < b->height; ++y) n += b->IsComplete(y) ? 1 : 0;
    return n;
}

int BoardRig::HighestLandedRow() const {
    const game::Board* b = Controller().board();
    for (int y = b->height - 1; y >= 0; --y)
        for (int x = 0; x < b->width; ++x)
            if (b->At(x, y)) return y;
    return -1;
}

int BoardRig::Landings() const {
    game::Shape* s = falling_.get();
    return landings_ + (s && Controller().activeShape.get() == s ? 0 : 1);
}

bool BoardRig::GameOver() const { return Controller().gameOver(); }

}  // namespace bench
