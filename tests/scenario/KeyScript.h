#pragma once
// Script lines for raw key presses, one press every other frame: down in one frame, up in the next.
#include <string>
#include <vector>

namespace scenario {

inline std::string KeyTaps(long frame, const std::vector<std::string>& keys) {
    std::string s;
    for (const auto& k : keys) {
        s += std::to_string(frame) + " key " + k + " down\n" + std::to_string(frame + 1) + " key " + k + " up\n";
        frame += 2;
    }
    return s;
}

}  // namespace scenario
