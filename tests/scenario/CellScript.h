#pragma once
// Script set-up lines for landed cells.
#include <algorithm>
#include <initializer_list>
#include <string>

namespace scenario {

// Ten cells of row `y` but the holes.
inline std::string RowBut(int y, std::initializer_list<int> holes) {
    std::string s;
    for (int x = 0; x < 10; ++x)
        if (std::find(holes.begin(), holes.end(), x) == holes.end())
            s += "0 cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return s;
}

}  // namespace scenario
