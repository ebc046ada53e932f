/*
 * Merges the parts of all pads into key changes: each key keeps the set of sources holding it, and
 * a change is reported only when that set becomes empty or stops being so.
 */
#include "platform/sdl/PadState.h"

namespace sdl {

void PadState::Hold(eng::Key key, std::uint64_t source, bool down, std::vector<KeyChange>& out) {
    // With d-pad left and the stick both holding PadLeft, letting go of the d-pad leaves one
    // source, so no release is reported until the stick returns.
    auto& set = holders_[key];
    const bool before = !set.empty();
    if (down) set.insert(source);
    else set.erase(source);
    const bool after = !set.empty();
    if (before != after) out.push_back({key, after});
}

std::vector<KeyChange> PadState::Button(int pad, eng::Key key, bool down) {
    std::vector<KeyChange> out;
    Hold(key, Source(pad, kButtons), down, out);
    return out;
}

std::vector<KeyChange> PadState::Stick(int pad, bool vertical, float value) {
    std::vector<KeyChange> out;
    const eng::Key negative = vertical ? eng::Key::PadUp : eng::Key::PadLeft;
    // SDL's vertical axis grows downwards, so a positive value is down.
    const eng::Key positive = vertical ? eng::Key::PadDown : eng::Key::PadRight;
    const std::uint64_t source = Source(pad, vertical ? kStickY : kStickX);
    // Release before press, so a flick from one side to the other never holds both.
    if (value >= -kStickThreshold) Hold(negative, source, false, out);
    if (value <= kStickThreshold) Hold(positive, source, false, out);
    if (value < -kStickThreshold) Hold(negative, source, true, out);
    if (value > kStickThreshold) Hold(positive, source, true, out);
    return out;
}

std::vector<KeyChange> PadState::Remove(int pad) {
    std::vector<KeyChange> out;
    // Hold looks up only keys already present here, so nothing is inserted during the loop.
    for (auto& [key, set] : holders_)
        for (Part part : {kButtons, kStickX, kStickY}) Hold(key, Source(pad, part), false, out);
    return out;
}

}  // namespace sdl
