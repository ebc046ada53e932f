#include "game/rotation/Block.h"

#include <memory>

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/frontend/SoundManager.h"
#include "game/rotation/ActivePiece.h"

namespace game {

namespace {

std::unique_ptr<rotation::RotationTable>& MainSlot() {
    static std::unique_ptr<rotation::RotationTable> t;
    return t;
}
std::unique_ptr<rotation::RotationTable>& ReducedSlot() {
    static std::unique_ptr<rotation::RotationTable> t;
    return t;
}

}  // namespace

void Block::LoadTables(const std::filesystem::path& root) {
    // Once per folder: the tables are the same for every world of the run, and references to
    // their rows stay good.
    static std::filesystem::path loadedFrom;
    if (MainSlot() && loadedFrom == root) return;
    loadedFrom = root;
    try {
        MainSlot() = std::make_unique<rotation::RotationTable>(rotation::LoadRotationTableFile(root / "rotation" / "block.json"));
        ReducedSlot() = std::make_unique<rotation::RotationTable>(rotation::LoadRotationTableFile(root / "rotation" / "block1.json"));
    } catch (const rotation::TableError& e) {
        throw eng::DataError(e.what());
    }
}

const rotation::RotationTable& Block::MainTable() {
    static const rotation::RotationTable empty;
    return MainSlot() ? *MainSlot() : empty;
}

const rotation::RotationTable& Block::ReducedTable() {
    static const rotation::RotationTable empty;
    return ReducedSlot() ? *ReducedSlot() : empty;
}

Shape* Block::Active() const { return gcontrol ? gcontrol->activeShape.get() : nullptr; }

void Block::RefreshCells() {
    Shape* s = Active();
    if (!s) return;
    rtobj = s->rtobj;
    rt1obj = s->rt1obj;
    rt2obj = s->rt2obj;
    rt3obj = s->rt3obj;
    rt4obj = s->rt4obj;
}

void Block::OnStart() {
    eng::World& w = world();
    ghost = w.FindComponent<Ghost>();
    GamerControl = w.FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    RefreshCells();
    if (Active() && rtobj) rtobj->SetTag("block1");
    // Each piece keeps the letters of its own template: copying the active piece's letters here
    // would hand every queued piece another kind's state.
    ghostShape = w.FindByName("GhostShape");
    gameBoard = w.FindComponent<Board>();
}

void Block::OnFixedStep() {
    Shape* s = Active();
    if (!s) return;
    RefreshCells();
    eng::Entity* ref = rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (refBlock) currentpositions = refBlock->currentpositions;

    // Net effect of naming and tagging: the reference cell is "rt" (tagged "rt" by its own
    // Block), every other cell with a Block is "blocks", tagged "block1".
    eng::Entity& self = entity();
    if (&self == ref) {
        self.SetName("rt");
        self.SetTag("rt");
    } else {
        self.SetName("blocks");
        self.SetTag("block1");
        if (ref) ref->SetName("rt");
    }
    if (self.tag() == "block1") {
        rtobjrb = world().FindByTag("block1");
        if (eng::Entity* e = rtobjrb.get())
            if (auto* body = e->GetComponent<eng::Body>()) body->simulated = true;
    }
    if (self.tag() == "rt" && ref)
        if (auto* body = ref->GetComponent<eng::Body>()) body->simulated = false;

    if (gameBoard && !gameBoard->IsValidPosition(*s)) s->canRotate = false;
    const eng::Vec3 p = s->entity().Position();
    if (p.y >= 19 || p.x < 0) s->canRotate = false;

    const eng::Input& in = world().input();
    if (!s->canRotate && (in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation"))) {
        shapemove();
        return;
    }
    activeblock = activeblock1;
}

bool Block::shapemove() {
    if (!gcontrol) {
        GamerControl = world().FindByTag("GameController");
        if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    }
    if (!gameBoard) gameBoard = world().FindComponent<Board>();
    Shape* s = Active();
    if (!s) return false;
    // Read the cells from the active piece now: after a hold swap the ones from the last fixed
    // step belong to the piece put aside.
    RefreshCells();
    return StepActivePiece(world(), *s, gameBoard.get(), MainTable(), currentpositions, ghost.get());
}

void Block::turnmove() {
    RefreshCells();
    if (rtobj && rt3obj) {
        const eng::Vec3 p = rt3obj->Position();
        rtobj->SetPosition({p.x + 1, p.y, p.z});
    }
    if (ghost) ghost->Reset();
}

void BlockControl::OnStart() {
    GamerControl = world().FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    blockf = GetComponent<Block>();
}

void BlockControl::sahamove1() {
    if (Block* b = GetComponent<Block>()) b->shapemove();
}

void BlockControl::sahamove2() { sahamove1(); }

void BlockControl::OnContactBegin(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degdi");
}

void BlockControl::OnContactStay(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degiyor");
}

void BlockControl::OnContactEnd(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->name() != "block2") return;
    sahamove2();
    world().log().Write("cikti");
}

}  // namespace game
