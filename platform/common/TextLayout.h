#pragma once
// A label's text split into lines and runs of one size: "<size=N>" changes the size for the rest
// of the text (until a "</size>" goes back to the size before it), a newline starts a line. A tag
// that is not one of these is shown as it is written, so a typo is visible rather than lost.
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct TextRun {
    std::string text;
    float size = 0;
    bool operator==(const TextRun&) const = default;
};

struct TextLine {
    std::vector<TextRun> runs;  // never an empty run
    float size = 0;             // the tallest size on the line (the size in force, when empty)
    bool operator==(const TextLine&) const = default;
};

std::vector<TextLine> LayoutRichText(std::string_view text, float baseSize);

}  // namespace common
