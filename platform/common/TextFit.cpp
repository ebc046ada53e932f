#include "platform/common/TextFit.h"

#include <cmath>
#include <deque>
#include <vector>

namespace common {
namespace {

// Line height over the font size, as SDL_ttf reports DejaVu's line skip.
constexpr float kLineSkip = 1.17f;

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\t') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Greedy: each line takes words while they fit.
std::vector<std::string> Wrap(const std::vector<std::string_view>& words, float width, float size, bool bold) {
    std::vector<std::string> lines;
    for (const std::string_view word : words) {
        if (!lines.empty()) {
            std::string longer = lines.back() + ' ' + std::string(word);
            if (EstimatedWidth(longer, size, bold) <= width) {
                lines.back() = std::move(longer);
                continue;
            }
        }
        lines.emplace_back(word);
    }
    return lines;
}

bool Fits(const std::vector<std::string>& lines, float width, float height, float size, bool bold) {
    if (static_cast<float>(lines.size()) * size * kLineSkip > height) return false;
    for (const std::string& line : lines)
        if (EstimatedWidth(line, size, bold) > width) return false;
    return true;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

FittedText Fit(std::string_view text, float width, float height, float largest, float smallest, bool bold) {
    const std::vector<std::string_view> words = Words(text);
    if (smallest > largest) smallest = largest;
    for (float size = std::floor(largest); size > smallest; size -= 1) {
        std::vector<std::string> lines = Wrap(words, width, size, bold);
        if (Fits(lines, width, height, size, bold)) return {Join(lines), size};
    }
    return {Join(Wrap(words, width, smallest, bold)), smallest};
}

// The ad overlay is built every frame to see whether it changed, with the same few texts and
// boxes each time: the fits are kept, the most recent first, for as many texts as a screen shows.
struct Fitted {
    std::string text;
    float width, height, largest, smallest;
    bool bold;
    FittedText fit;
};
constexpr std::size_t kKeptFits = 8;

}  // namespace

float EstimatedWidth(std::string_view text, float size, bool bold) {
    // Code points, not bytes: a "×" or an accented letter is one glyph.
    std::size_t glyphs = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++glyphs;
    return static_cast<float>(glyphs) * size * (bold ? 0.66f : 0.6f);
}

FittedText FitText(std::string_view text, float width, float height, float largest, float smallest, bool bold) {
    thread_local std::deque<Fitted> kept;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->text == text && it->width == width && it->height == height && it->largest == largest &&
            it->smallest == smallest && it->bold == bold) {
            if (it != kept.begin()) {
                Fitted found = std::move(*it);
                kept.erase(it);
                kept.push_front(std::move(found));
            }
            return kept.front().fit;
        }
    kept.push_front({std::string(text), width, height, largest, smallest, bold, Fit(text, width, height, largest, smallest, bold)});
    if (kept.size() > kKeptFits) kept.pop_back();
    return kept.front().fit;
}

}  // namespace common
