#pragma once
// Gamepad keys as the game sees them. Several things can hold one key at once (two pads, or the
// d-pad and the left stick of one pad): the key is down while any of them holds it, so letting go
// of the stick does not release a d-pad press.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/input/Key.h"

namespace sdl {

struct KeyChange {
    eng::Key key;
    bool down;
    bool operator==(const KeyChange&) const = default;
};

class PadState {
public:
    // How far the stick must lean before it counts as a direction.
    static constexpr float kStickThreshold = 0.5f;

    std::vector<KeyChange> Button(int pad, eng::Key key, bool down);
    // `value` from -1 to 1; for the vertical axis, positive leans down.
    std::vector<KeyChange> Stick(int pad, bool vertical, float value);
    // The pad went away: whatever only it held goes up.
    std::vector<KeyChange> Remove(int pad);
    // Focus lost: the input is released wholesale, so the holders are forgotten without changes.
    void Clear() { holders_.clear(); }

private:
    enum Part : std::uint64_t { kButtons = 0, kStickX = 1, kStickY = 2 };
    static std::uint64_t Source(int pad, Part part) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pad)) << 2) | part;
    }
    void Hold(eng::Key key, std::uint64_t source, bool down, std::vector<KeyChange>& out);

    std::map<eng::Key, std::set<std::uint64_t>> holders_;
};

}  // namespace sdl
