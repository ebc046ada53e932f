#pragma once
// The game in play, kept in the store folder as where it began and the input it took since, so
// that a game cut short (the window closed, the tab killed, a crash) comes back on the next
// start, paused, as it stood: the game is deterministic, so the same start and the same input,
// played again without drawing, give the same board, piece, queue, hold, score, level, lines
// and timers. Game over, or leaving the game for the menu, ends the record and removes its file.
//
// The record is an input script (frames counted from the game's first) under a short header:
// the random engine's state, the game clock and the store as the game found them, the frames
// played and a digest of the game they gave. A record whose replay does not give that digest is
// kept aside and the game starts at the menu: a record never brings back a game other than its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "platform/common/InputRecorder.h"

namespace app {

// Where a game began and what it took: a record's file, parsed.
struct GameRecord {
    eng::Random::State random{};
    eng::World::ClockState clock;
    eng::Store::ValueMap store;  // the store as the game found it
    long frames = 0;             // frames the game ran
    std::uint64_t check = 0;     // GameStateCheck after those frames
    std::string script;          // the input, as an input script counting frames from the game's first
};

std::string FormatGameRecord(const GameRecord& record);
// Throws headless::ScriptError ("FILE:LINE: what is wrong") for text that is no record.
GameRecord ParseGameRecord(std::string_view text, const std::string& fileName);

// A digest of the game's part of the state dump: two worlds that agree on it hold the same game.
std::uint64_t GameStateCheck(eng::World& world);

// Plays a record into `world`, without drawing: the store in memory with the record's values,
// the random engine and the clock where the game began, the game scene, then the record's
// frames with their input. `applied` hears each event as it goes in and `frameTime` each frame's
// length before it runs (both may be empty). Throws headless::ScriptError or ScriptFailure for
// a script that cannot be played. The caller puts the store back (Store::Open) afterwards.
void PlayGameRecord(eng::World& world, const GameRecord& record, const std::string& name,
                    const std::function<void(const headless::ScriptEvent&)>& applied = {},
                    const std::function<void(long frame, double seconds)>& frameTime = {});

class GameInProgress {
public:
    static constexpr const char* kFileName = "game-in-progress.txt";
    // How often a game in play is written while it takes input, and while it takes none.
    static constexpr double kSaveEvery = 1.0;
    static constexpr double kSaveIdleEvery = 5.0;

    // Watches `world`'s scene loads. `folder` is the store folder; empty: nothing is written.
    GameInProgress(eng::World& world, std::filesystem::path folder);
    ~GameInProgress();
    GameInProgress(const GameInProgress&) = delete;
    GameInProgress& operator=(const GameInProgress&) = delete;

    // Every event the world's input takes goes here too (EventFeeder, the headless runner).
    common::InputRecorder& recorder() { return recorder_; }
    // An event a script put into the world in this frame (the headless runner).
    void Event(const headless::ScriptEvent& e);
    // Called before a frame's input is fed to the world.
    void BeforeInput();
    // Called with the frame's length just before the world runs it.
    void FrameTime(double seconds);
    // Called after each frame. `now`: seconds on a steady clock, for the timed writes; nullopt
    // writes only when the game pauses and at Close (a headless run, which never stops midway).
    void AfterFrame(std::optional<double> now);
    // Writes the record if a game is in play and it changed since the last write.
    void Save();
    // The run ends: a game in play is written, so the next start brings it back.
    void Close();

    // At start-up, instead of the first scene: brings back the game of the folder's record,
    // paused. False when there is none, or when it cannot be played (a line in the log and on
    // standard error says why; the file is kept aside). The world must not have run a frame.
    bool Resume();

    std::filesystem::path file() const { return folder_.empty() ? std::filesystem::path() : folder_ / kFileName; }
    // Writes and removals of the record (and of the kept best game) that reached the folder (a
    // browser saves its folder after one).
    std::size_t changes() const { return changes_; }
    // How long the last Resume took to play the record, in seconds.
    double resumeSeconds() const { return resumeSeconds_; }

private:
    void Begin();
    void End();
    void KeepAside(const std::filesystem::path& from, const std::string& why);
    GameRecord Record();
    // Resume once a record was read. Kept out of Resume: a browser compiles each function on its
    // first call, so a start with no game to bring back never compiles the replay.
    [[gnu::noinline]] bool Replay(const std::string& text);
    std::string Text();
    // At game over: a new best (the score book's best, and above the kept best game) is kept to
    // be watched again (BestGameFile).
    void KeepIfBest();

    eng::World& world_;
    std::filesystem::path folder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the world's hook outlives nothing
    std::ostringstream script_;
    common::InputRecorder recorder_{script_};
    GameRecord start_;
    bool starting_ = false;  // a game scene was built; its record begins with its first frame
    bool recording_ = false;
    bool wasPaused_ = false;
    bool onFile_ = false;  // the folder holds this game's record
    bool writeFailing_ = false;
    long frames_ = 0;  // frames the recorded game ran
    long firstFrame_ = 0;
    std::size_t savedLength_ = 0;     // of the script, when last written
    long savedFrames_ = 0;            // frames the last written record held
    std::optional<double> lastSave_;  // when the timed writes last wrote (or the game began)
    std::size_t changes_ = 0;
    double resumeSeconds_ = 0;
};

}  // namespace app
