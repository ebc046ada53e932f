#pragma once
// The label fonts for tests that paint text: fontconfig's answer natively; under node, where the
// browser build has no fontconfig (its page brings its own fonts), Debian's files read directly.
#include "platform/sdl/FontFinder.h"

namespace test {

inline sdl::FontFiles LabelFonts() {
#ifdef __EMSCRIPTEN__
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
#else
    return sdl::FindFonts();
#endif
}

}  // namespace test
