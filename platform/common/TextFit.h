#pragma once
// Fits a text nobody laid out by hand (an ad's words come from the network) into a box: the
// largest size, within limits, at which its words wrapped into lines fit both ways. Widths are
// estimated from the label font's average advance, so the fit can be chosen while the draw list
// is built, long before any font is opened.
#include <string>
#include <string_view>

namespace common {

struct FittedText {
    std::string text;  // the words with a newline at each break
    float size = 0;
};

// A rough width for DejaVu Sans, a little generous so that estimated lines do not spill.
float EstimatedWidth(std::string_view text, float size, bool bold);

// Tries sizes from `largest` down to `smallest` in whole units; at `smallest` the text is
// wrapped as well as it can be even if it still overflows (a single long word cannot break).
// The last few fits are kept, so asking again for the same text in the same box costs a lookup.
FittedText FitText(std::string_view text, float width, float height, float largest, float smallest, bool bold);

}  // namespace common
