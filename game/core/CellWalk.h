#pragma once
// What the controller asks of the cell-wise rotation: one walk step of the active piece's
// reference cell, the object the rotation names "rt". The rotation component on that cell
// (game/rotation's Block) provides it; the core knows no more of the rotation than this.
namespace game {

class CellWalk {
public:
    virtual ~CellWalk() = default;
    // At most one rotation step of the active piece; true when a step was made and kept.
    virtual bool shapemove() = 0;
};

}  // namespace game
