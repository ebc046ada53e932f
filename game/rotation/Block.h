#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "game/rotation/RotationCell.h"
#include "game/rotation/RotationTable.h"

namespace game {

class GameController;
class Ghost;
class Board;
class Shape;

// Holds a cell's state letter and makes the cell-wise rotation steps of the active piece: its
// reference cell walks around the anchor cells by the transition tables.
class Block : public RotationCell {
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
    void OnFixedStep() override;
    // At most one rotation step of the active piece; true when a step was made and kept.
    bool shapemove();
    void shapemoveOp() { shapemove(); }

    // The tables are data; they are read once, when the program starts (throws eng::DataError).
    static void LoadTables(const std::filesystem::path& assetsRoot);
    static const rotation::RotationTable& MainTable();
    static const rotation::RotationTable& ReducedTable();

private:
    eng::Ref<eng::Entity> rtobjrb, rtobjrb0, rtobjrb1;
};

// Starts rotation steps on trigger contact with objects marked "block2".
class BlockControl : public eng::Component {
public:
    eng::Ref<eng::Entity> GamerControl;
    eng::Ref<GameController> gcontrol;

    void OnStart() override;
    void sahamove1();
    void sahamove2();
    void OnContactBegin(eng::BoxCollider& nesne) override;
    void OnContactStay(eng::BoxCollider& nesne) override;
    void OnContactEnd(eng::BoxCollider& nesne) override;

private:
    eng::Ref<eng::Entity> BlockFind;
    eng::Ref<Block> blockf;
};

}  // namespace game
