#pragma once
// The label fonts: DejaVu Sans and DejaVu Sans Bold, found through fontconfig, with Debian's
// usual place as the fallback when fontconfig has no answer.
#include <string>

namespace sdl {

struct FontFiles {
    std::string regular;
    std::string bold;  // empty: the regular file is used
};

FontFiles FindFonts();

}  // namespace sdl
