#pragma once
// The best game, kept to be watched again: its final score and its game record (the form a game
// in progress is kept in, see GameInProgress.h), as `best-game.txt` in the store folder. Written
// as the store is (under a lock beside the file, replaced atomically); two copies of the game on
// one folder keep the larger best, whichever writes last. A damaged file is set aside, never
// written over, with one line in the log and on standard error. Nothing here throws.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/GameInProgress.h"
#include "engine/log/Log.h"

namespace app {

struct BestGame {
    int score = 0;
    GameRecord record;
};

std::string FormatBestGame(const BestGame& game);
// Throws headless::ScriptError ("FILE:LINE: what is wrong") for text that is no kept best game.
BestGame ParseBestGame(std::string_view text, const std::string& fileName);

class BestGameFile {
public:
    static constexpr const char* kFileName = "best-game.txt";
    static constexpr double kLockWaitSeconds = 2.0;

    // `folder` is the store folder; empty: nothing is kept.
    BestGameFile(std::filesystem::path folder, eng::Log& log) : folder_(std::move(folder)), log_(log) {}

    // The kept game; nullopt when there is none, or when the file is damaged (then set aside).
    std::optional<BestGame> Read();
    // Keeps `game` unless the file holds one at least as good. True when it was written.
    bool Keep(const BestGame& game);
    // Sets the file aside (a record that plays to another game than its own), saying why.
    void SetAside(const std::string& why);

    std::filesystem::path file() const { return folder_.empty() ? std::filesystem::path() : folder_ / kFileName; }

private:
    enum class Found { Nothing, Game, Unreadable };
    Found ReadFile(std::optional<BestGame>& into);
    void Report(const std::string& line);

    std::filesystem::path folder_;
    eng::Log& log_;
};

}  // namespace app
