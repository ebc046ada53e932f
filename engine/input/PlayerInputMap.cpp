#include "engine/input/PlayerInputMap.h"

#include "engine/core/TypeRegistry.h"
#include "engine/store/KeptFile.h"

namespace eng {
namespace {
// A key map is a few hundred bytes; anything this large is not one, and is not read whole.
constexpr std::size_t kMaxMapBytes = 256 * 1024;
// Two copies rebinding at once wait for each other no longer than about a frame.
constexpr double kLockWaitSeconds = 0.015;

// The buttons (or axes) whose keys differ between `before` and `ours` take `ours`'s; the rest stay.
template <typename Map>
void TakeChanged(Map& into, const Map& before, const Map& ours) {
    for (const auto& [name, keys] : ours) {
        const auto was = before.find(name);
        if (was == before.end() || !(was->second == keys)) into[name] = keys;
    }
}
}  // namespace

PlayerMapChoice ChoosePlayerInputMap(const InputMap& shipped, const std::filesystem::path& file) {
    if (file.empty()) return {shipped, {}};
    KeptFile kept(file);
    kept.Tidy(kLockWaitSeconds);
    std::string failure, text;
    const std::filesystem::path target = kept.Target(failure);
    if (target.empty()) return {shipped, file.string() + ": " + failure};
    switch (kept.Read(kMaxMapBytes, text, failure)) {
        case storefile::Read::Missing:
            if (target == file) return {shipped, {}};
            return {shipped, file.string() + ": links to " + target.string() + ", which is not there yet (a change of keys makes it)"};
        case storefile::Read::NotRegular: return {shipped, file.string() + ": not a file"};
        case storefile::Read::Failed: return {shipped, file.string() + ": " + failure};
        case storefile::Read::Text: break;
    }
    if (text.size() > kMaxMapBytes)
        return {shipped, file.string() + ": too large for an input map (over " + std::to_string(kMaxMapBytes) + " bytes)"};
    try {
        return {InputMap::Overlay(shipped, InputMap::Parse(text, file.string())), {}};
    } catch (const DataError& e) {
        return {shipped, e.what()};
    }
}

std::optional<InputMap> SavePlayerInputMap(const InputMap& shipped, const InputMap& before, const InputMap& now,
                                           const std::filesystem::path& file, std::string& failure) {
    if (file.empty()) {
        failure = "there is no data folder to keep it in";
        return std::nullopt;
    }
    InputMap merged = now;
    auto merge = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        merged = now;
        if (current) {
            try {
                // What another copy saved since this one read the file, with this change on top.
                merged = InputMap::Overlay(shipped, InputMap::Parse(*current, file.string()));
                TakeChanged(merged.buttons, before.buttons, now.buttons);
                TakeChanged(merged.axes, before.axes, now.axes);
            } catch (const DataError&) {
                merged = now;  // a copy that is no map: this copy's keys, whole
            }
        }
        std::string text = merged.Serialize();
        if (current && *current == text) return std::nullopt;
        return text;
    };
    switch (KeptFile(file).Save(merge, kLockWaitSeconds, failure)) {
        case KeptFile::Saved::Written:
        case KeptFile::Saved::Unchanged: return merged;
        case KeptFile::Saved::Busy: failure = "another copy of the game is saving its keys"; return std::nullopt;
        case KeptFile::Saved::Failed: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace eng
