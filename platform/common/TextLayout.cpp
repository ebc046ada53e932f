/*
 * Scans the text once, gathering plain characters in a pending string and keeping the sizes in
 * force on a stack. A recognised tag or a newline flushes the pending text as a run before the
 * size or line changes, so text keeps the size it was written under.
 */
#include "platform/common/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace common {
namespace {

// Sizes beyond this are typos; a texture that large would only fail to be made.
constexpr float kMaxSize = 2000;

// "<size=N>" with N a positive number, or "</size>"; `tag` runs from '<' to '>' inclusive.
bool ReadSizeTag(std::string_view tag, float& size, bool& closing) {
    if (tag == "</size>") {
        closing = true;
        return true;
    }
    constexpr std::string_view open = "<size=";
    // The shortest tag let through has one character for its number, as in "<size=5>".
    if (tag.size() <= open.size() + 1 || tag.substr(0, open.size()) != open) return false;
    const std::string_view number = tag.substr(open.size(), tag.size() - open.size() - 1);
    float value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc{} || ptr != number.data() + number.size() || !std::isfinite(value) || value <= 0 || value > kMaxSize)
        return false;
    size = value;
    closing = false;
    return true;
}

}  // namespace

std::vector<TextLine> LayoutRichText(std::string_view text, float baseSize) {
    std::vector<TextLine> lines(1);
    // The base size stays at the bottom of the stack, so back() is valid even after surplus
    // closing tags.
    std::vector<float> sizes{baseSize};
    lines.back().size = baseSize;
    std::string pending;

    const auto flush = [&] {
        if (pending.empty()) return;
        TextLine& line = lines.back();
        const float size = sizes.back();
        // The first run replaces the size the line was given when it was empty; later runs can
        // only raise it.
        if (line.runs.empty()) line.size = size;
        else line.size = std::max(line.size, size);
        // With base 30, "a<size=40></size>b" becomes the single run "ab", because nothing was
        // written at 40.
        if (!line.runs.empty() && line.runs.back().size == size) line.runs.back().text += pending;
        else line.runs.push_back({pending, size});
        pending.clear();
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            lines.push_back({{}, sizes.back()});
            continue;
        }
        if (c == '<') {
            const std::size_t end = text.find('>', i);
            float size = 0;
            bool closing = false;
            if (end != std::string_view::npos && ReadSizeTag(text.substr(i, end - i + 1), size, closing)) {
                flush();
                if (!closing) sizes.push_back(size);
                else if (sizes.size() > 1) sizes.pop_back();
                if (lines.back().runs.empty()) lines.back().size = sizes.back();
                i = end;
                continue;
            }
        }
        // Only the '<' of an unknown tag is taken here, so in "<<size=5>" the second '<' still
        // opens a real tag.
        pending += c;
    }
    flush();
    return lines;
}

}  // namespace common
