#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/PhaseRun.h"
#include "game/core/CellWalk.h"
#include "game/rotation/RotationCell.h"
#include "game/rotation/RotationTable.h"

namespace eng {
class Body;
}

namespace game {

class GameController;
class Ghost;
class Board;
class Shape;

// Holds a cell's state letter and makes the cell-wise rotation steps of the active piece: its
// reference cell walks around the anchor cells by the transition tables.
class Block final : public RotationCell, public CellWalk {
public:
    eng::Ref<eng::Entity> parent;
    std::string activeblock1;
    std::string activeblock;
    int currentpositions = 1;
    int instanceid = 0;
    bool top = false;
    std::vector<eng::Ref<Block>> blocks;
    int selected = 0;

    void OnStart() override;
    // Inlined into the cells' step loop (Block.cpp), with the quiet step.
    [[gnu::always_inline]] inline void OnFixedStep() override;
    // At most one rotation step of the active piece; true when a step was made and kept.
    bool shapemove() override;

private:
    // What this cell's last fixed step left behind. While every count and handle here is the
    // same, a full step would find everything as it left it and change nothing, so only the
    // cell's own copies are taken again. The raw pointers are only followed while the world's
    // lookup count is the same: nothing has been destroyed since they were found.
    struct Seen {
        std::uint64_t lookups = ~std::uint64_t{0};  // none yet
        std::uint64_t arrangement = 0;
        std::uint64_t boardRevision = 0;
        std::uint64_t presses = 0;
        bool inFixedStep = false;
        bool canRotate = false;
        eng::Ref<GameController> controllerHandle;
        eng::Ref<Shape> shapeHandle;
        eng::Ref<eng::Entity> refHandle;
        eng::Ref<Board> boardHandle;
        GameController* controller = nullptr;
        Shape* shape = nullptr;
        Board* board = nullptr;
        Block* refBlock = nullptr;
        eng::Body* onBody = nullptr;   // switched on by the step (the first "block1" cell's)
        eng::Body* offBody = nullptr;  // switched off by the step (the reference cell's own)
    };
    // The step when nothing it reads has changed since the last one; false: a full step is due.
    // Inlined into the cells' step loop: it is most of what a landed cell does in a step.
    [[gnu::always_inline]] inline bool QuietStep(eng::World& w);
    // Out of line (also across files, in the browser build's link-time optimisation): inlined,
    // its frame and locals would be set up at every quiet step too.
    [[gnu::noinline]] void FullStep(eng::World& w);
    void Remember(eng::World& w, Shape& s, Block* refBlock, eng::Body* onBody, eng::Body* offBody);

    eng::Ref<eng::Entity> rtobjrb, rtobjrb0, rtobjrb1;
    Seen seen_;
    // The world's lookup count and the reference cell when this cell's name and tag (and the
    // reference cell's name) were last made right: only compared, never followed.
    std::uint64_t labelsAt_ = ~std::uint64_t{0};
    const eng::Entity* labelsRef_ = nullptr;
};

}  // namespace game

// The landed cells' fixed steps, made in Block.cpp where the quiet step can be inlined.
extern template std::size_t eng::detail::RunEach<game::Block, eng::kPhaseFixed>(std::vector<eng::Component*>&, std::size_t,
                                                                                  std::size_t);
