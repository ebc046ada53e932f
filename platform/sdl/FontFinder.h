#pragma once
// The label fonts: DejaVu Sans and DejaVu Sans Bold. Looked for first at Debian's usual place,
// which costs two file checks; only when they are not there is fontconfig asked, loaded at run
// time (it reads every font on the machine, tens of milliseconds at start-up, and is not linked).
#include <string>
#include <vector>

namespace sdl {

struct FontFiles {
    std::string regular;
    std::string bold;  // empty: the regular file is used
};

// Where a font was found, for the log.
enum class FontSource { UsualPlace, Fontconfig, None };

struct FontSearch {
    std::vector<std::string> folders;  // looked in first, in this order
    bool askFontconfig = true;         // then fontconfig for whatever is still missing
};

// Debian's folder for DejaVu, then fontconfig.
FontSearch DefaultFontSearch();

FontFiles FindFonts(const FontSearch& search, FontSource* source = nullptr);
inline FontFiles FindFonts() { return FindFonts(DefaultFontSearch()); }

}  // namespace sdl
