#pragma once
// The ten best games and the totals of every game played, kept in `scores.txt` beside the store's
// file. Several copies of the game may share the folder: each write happens under the file's lock,
// re-reads the file and adds this copy's new games to it, so no copy's games are lost, whoever
// writes last. A damaged file is set aside (never overwritten) and the book starts empty; a file
// that cannot be read is left alone and not written in this run. Nothing here throws.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {

struct ScoreEntry {
    int score = 0;
    int level = 1;
    int lines = 0;   // rows cleared in the game
    int pieces = 0;  // pieces landed
    std::int64_t millis = 0;  // game time played, pauses and ads not counted
    std::string date;         // YYYY-MM-DD, the day the game ended
    bool operator==(const ScoreEntry&) const = default;
};

struct PlayTotals {
    std::int64_t games = 0, lines = 0, pieces = 0, millis = 0, scoreSum = 0;
    int bestLevel = 0;
    void Add(const PlayTotals& other);
    bool operator==(const PlayTotals&) const = default;
};

struct ScoreFile {
    PlayTotals totals;
    std::vector<ScoreEntry> entries;  // best first, at most kMaxEntries
    bool operator==(const ScoreFile&) const = default;
};

// Held by the world as a service, so that it outlives the scenes (the menu and the game show it).
class ScoreBook final : public eng::FrameService {
public:
    static constexpr std::size_t kMaxEntries = 10;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr double kLockWaitSeconds = 2.0;
    static constexpr int kMaxDamagedCopies = 1000;
    // The day of every game until the host gives a calendar: runs that must repeat exactly keep it.
    static constexpr const char* kFixedDay = "2000-01-01";

    // An empty folder keeps the book in memory only (a store that has no file).
    ScoreBook(std::filesystem::path folder, eng::Log& log);

    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }

    // The world's book, if the program gave it one.
    static ScoreBook* Of(const eng::World& world);

    // Reads the file again (another copy may have added games since).
    void Refresh();
    // Adds a finished game; written at once. Returns its place in the table (0 the best), or
    // nullopt when it did not make the ten best.
    std::optional<std::size_t> Record(ScoreEntry entry);

    const std::vector<ScoreEntry>& Entries() const { return shown_.entries; }
    const PlayTotals& Totals() const { return shown_.totals; }
    // Why games will not be kept (a file that cannot be read...); empty while they are.
    const std::string& NotKept() const { return notKept_; }
    const std::filesystem::path& FilePath() const { return file_; }

    // The day a game that ends now is dated with (YYYY-MM-DD). The window gives the wall clock's
    // day; runs that must repeat exactly give a fixed one. Game logic never reads a clock.
    void SetToday(std::function<std::string()> today) { today_ = std::move(today); }
    // How many times the file was written: a host that saves the folder elsewhere (the browser's
    // storage) watches it.
    std::size_t WriteCount() const { return writeCount_; }

    static std::optional<ScoreFile> Parse(std::string_view text, std::string* error);
    static std::string Serialize(const ScoreFile& file);
    // `from`'s totals plus `added`'s games: their totals added, the entries merged best first
    // (of equal scores the earlier one stays ahead), the ten best kept.
    static ScoreFile Merge(const ScoreFile& from, const std::vector<ScoreEntry>& added);

private:
    enum class Found { Nothing, Values, Refused };
    Found ReadFile(ScoreFile& into);
    bool Write();
    void Report(const std::string& line);
    std::string Name() const { return file_.string(); }

    std::filesystem::path file_;    // as reported
    std::filesystem::path target_;  // where a link at file_ points
    eng::Log& log_;
    std::function<std::string()> today_ = [] { return std::string(kFixedDay); };
    std::size_t writeCount_ = 0;
    ScoreFile read_;                     // as the file held it when last read
    std::vector<ScoreEntry> pending_;    // games of this copy not yet written
    ScoreFile shown_;                    // read_ with pending_ merged
    std::string notKept_;
    bool refused_ = false;
    bool writeFailing_ = false;
};

}  // namespace game
