#include "app/GameInProgress.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/BestGameFile.h"
#include "app/ScriptPlayer.h"
#include "engine/core/NumberText.h"
#include "engine/store/StoreFile.h"
#include "engine/store/StoreKey.h"
#include "game/GameHooks.h"
#include "game/frontend/WatchState.h"
#include "platform/common/InputScript.h"

namespace app {
namespace {

constexpr std::string_view kHeader = "cellfall game in progress 1";
// The header and the script: a record is never larger than the largest script and its header.
constexpr std::size_t kMaxRecordBytes = headless::kMaxScriptBytes + 64 * 1024;

std::string Hex(std::uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
    return buf;
}

template <typename T>
bool ParseWhole(std::string_view text, T& out, int base = 10) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

std::string FormatGameRecord(const GameRecord& r) {
    std::string out(kHeader);
    out += "\nrandom";
    for (const std::uint32_t word : r.random) out += ' ' + Hex(word, 8);
    out += "\nclock " + eng::FormatShortestDecimal(r.clock.time) + ' ' + eng::FormatShortestDecimal(r.clock.fixedTime) + ' ' +
           eng::FormatShortestDecimal(r.clock.timeScale) + '\n';
    for (const auto& [key, value] : r.store) out += "store " + key + ' ' + std::to_string(value) + '\n';
    out += "frames " + std::to_string(r.frames) + '\n';
    out += "check " + Hex(r.check, 16) + '\n';
    out += "script\n";
    out += r.script;
    return out;
}

GameRecord ParseGameRecord(std::string_view text, const std::string& fileName) {
    GameRecord r;
    int lineNo = 0;
    std::size_t pos = 0;
    const auto fail = [&](const std::string& what) -> GameRecord {
        throw headless::ScriptError(fileName + ":" + std::to_string(lineNo) + ": " + what);
    };
    if (text.size() > kMaxRecordBytes) {
        lineNo = 1;
        fail("over " + std::to_string(kMaxRecordBytes) + " bytes");
    }
    bool sawRandom = false, sawClock = false, sawFrames = false, sawCheck = false;
    for (;;) {
        if (pos >= text.size()) {
            ++lineNo;
            return fail("the record ends before its script");
        }
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const auto w = Words(line);
        if (lineNo == 1) {
            if (line != kHeader) fail("not a record of a game in progress (its first line must be \"" + std::string(kHeader) + "\")");
            continue;
        }
        if (w.empty()) fail("an empty line in the header");
        if (w[0] == "script" && w.size() == 1) break;
        if (w[0] == "random" && w.size() == 5) {
            for (int i = 0; i < 4; ++i)
                if (w[i + 1].size() != 8 || !ParseWhole(w[i + 1], r.random[i], 16)) fail("random: four words of 8 hex digits expected");
            if ((r.random[0] | r.random[1] | r.random[2] | r.random[3]) == 0) fail("random: an all-zero state");
            sawRandom = true;
        } else if (w[0] == "clock" && w.size() == 4) {
            const auto t = eng::ParseDecimalText(w[1]), f = eng::ParseDecimalText(w[2]), s = eng::ParseDecimalText(w[3]);
            if (!t || !f || !s || *t < 0 || *f < 0 || *s < 0 || *f > *t + 1) fail("clock: TIME FIXED-TIME SCALE expected");
            r.clock = {*t, *f, static_cast<float>(*s)};
            sawClock = true;
        } else if (w[0] == "store" && w.size() == 3) {
            int value = 0;
            if (!eng::IsStorableKey(w[1])) fail("store: '" + std::string(w[1]) + "' is not a store key");
            if (!ParseWhole(w[2], value)) fail("store: a whole number expected after " + std::string(w[1]));
            r.store[std::string(w[1])] = value;
        } else if (w[0] == "frames" && w.size() == 2) {
            if (!ParseWhole(w[1], r.frames) || r.frames < 1 || r.frames > headless::kMaxFrame) fail("frames: a count from 1 expected");
            sawFrames = true;
        } else if (w[0] == "check" && w.size() == 2) {
            if (w[1].size() != 16 || !ParseWhole(w[1], r.check, 16)) fail("check: 16 hex digits expected");
            sawCheck = true;
        } else {
            fail("unknown header line '" + std::string(line.substr(0, 40)) + "'");
        }
    }
    if (!sawRandom || !sawClock || !sawFrames || !sawCheck) fail("the header lacks random, clock, frames or check");
    r.script = std::string(text.substr(std::min(pos, text.size())));
    return r;
}

std::uint64_t GameStateCheck(eng::World& world) {
    // FNV-1a over the dump's text: the same game gives the same text on every platform.
    const std::string text = game::DumpGame(world).dump();
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void PlayGameRecord(eng::World& world, const GameRecord& record, const std::string& name,
                    const std::function<void(const headless::ScriptEvent&)>& applied,
                    const std::function<void(long frame, double seconds)>& frameTime) {
    ScriptPlayer player(headless::ParseInputScript(record.script, name), common::InputRecorder::kReplayFrameTime, name);
    player.Check(world);
    world.store().OpenInMemory();
    for (const auto& [key, value] : record.store) world.store().Set(key, value);
    world.random().Restore(record.random);
    world.SetClock(record.clock);
    world.LoadSceneNow("Game");
    for (long f = 0; f < record.frames && !world.QuitRequested(); ++f) {
        world.input().BeginFrame();
        player.BeginFrame(world, f, applied);
        if (frameTime) frameTime(f, player.frameSeconds());
        world.RunFrame(player.frameSeconds());
    }
}

GameInProgress::GameInProgress(eng::World& world, std::filesystem::path folder) : world_(world), folder_(std::move(folder)) {
    world_.OnSceneBuilding([this, alive = alive_](const std::string& scene) {
        if (!*alive) return;
        // A watched best game is no game in play: it is kept already, as it was played.
        if (scene != "Game" || game::Watching(world_)) return End();
        // Taken before anything of the game exists: what its creation draws from the random
        // engine, a replay's creation draws again.
        start_ = GameRecord{};
        start_.random = world_.random().Save();
        start_.clock = world_.Clock();
        start_.store = world_.store().Values();
        recording_ = false;
        starting_ = true;
    });
}

GameInProgress::~GameInProgress() { *alive_ = false; }

void GameInProgress::Begin() {
    starting_ = false;
    recording_ = true;
    firstFrame_ = world_.FramesRun();
    frames_ = 0;
    script_.str("");
    savedLength_ = 0;
    savedFrames_ = 0;
    wasPaused_ = false;
    recorder_.Restart(firstFrame_);
}

void GameInProgress::End() {
    starting_ = recording_ = false;
    script_.str("");
    savedLength_ = 0;
    savedFrames_ = 0;
    if (!onFile_ || folder_.empty()) return;
    onFile_ = false;
    std::error_code ec;
    std::filesystem::remove(file(), ec);
    if (ec) world_.log().Write("game in progress: " + file().string() + " could not be removed: " + ec.message());
    else ++changes_;
}

void GameInProgress::BeforeInput() {
    if (starting_) Begin();
}

void GameInProgress::Event(const headless::ScriptEvent& e) {
    headless::ScriptEvent now = e;
    now.frame = world_.FramesRun();
    recorder_.Event(std::move(now));
}

void GameInProgress::FrameTime(double seconds) {
    if (!recording_) return;
    const long frame = world_.FramesRun();
    recorder_.Network(frame, world_.device().Network() != eng::Reachability::NotReachable);
    recorder_.FrameTime(frame, seconds);
}

void GameInProgress::AfterFrame(std::optional<double> now) {
    if (!recording_) return;
    if (world_.LastFrameHeld()) {
        recorder_.SkipFrame();
        return;
    }
    ++frames_;
    if (!game::GameInPlay(world_)) {
        if (game::Phase(world_) == game::GamePhase::Over) KeepIfBest();
        return End();
    }
    const bool paused = world_.TimeScale() == 0;
    const bool pausedNow = paused && !wasPaused_;
    wasPaused_ = paused;
    if (pausedNow) return Save();
    if (!now) return;
    if (!lastSave_) lastSave_ = *now;
    const double since = *now - *lastSave_;
    const bool input = static_cast<std::size_t>(script_.tellp()) != savedLength_;
    if ((input && since >= kSaveEvery) || (!paused && since >= kSaveIdleEvery)) Save();
}

GameRecord GameInProgress::Record() {
    GameRecord r = start_;
    r.frames = frames_;
    r.check = GameStateCheck(world_);
    r.script = script_.str();
    return r;
}

std::string GameInProgress::Text() { return FormatGameRecord(Record()); }

void GameInProgress::KeepIfBest() {
    if (folder_.empty()) return;
    const nlohmann::json played = game::DumpGame(world_);
    const int score = played.is_object() && played["score"].is_number_integer() ? played["score"].get<int>() : 0;
    if (score <= 0) return;
    // The best of the score book (which may hold this game already): a game below it is no best.
    const nlohmann::json scores = game::DumpScores(world_);
    if (scores.is_array() && !scores.empty() && scores[0]["score"].get<int>() > score) return;
    if (!BestGameFile(folder_, world_.log()).Keep({score, Record()})) return;
    ++changes_;
    if (game::WatchState* watch = game::WatchState::Of(world_)) watch->kept = true;
    world_.log().Write("best game: kept, " + std::to_string(score) + " points");
}

void GameInProgress::Save() {
    if (!recording_ || folder_.empty() || frames_ == 0) return;
    lastSave_ = std::nullopt;
    const std::string text = Text();
    savedLength_ = static_cast<std::size_t>(script_.tellp());
    savedFrames_ = frames_;
    std::string failure;
    if (!eng::storefile::Replace(file(), text, failure)) {
        if (!writeFailing_) world_.log().Write("game in progress: " + file().string() + " could not be written: " + failure);
        writeFailing_ = true;
        return;
    }
    writeFailing_ = false;
    onFile_ = true;
    ++changes_;
}

void GameInProgress::Close() {
    if (recording_ && (static_cast<std::size_t>(script_.tellp()) != savedLength_ || frames_ != savedFrames_ || !onFile_)) Save();
}

void GameInProgress::KeepAside(const std::filesystem::path& from, const std::string& why) {
    std::filesystem::path aside = file();
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(from, aside, ec);
    const std::string line = "game in progress: " + why + "; the game starts at the menu" +
                             (ec ? " (the record could not be set aside: " + ec.message() + ")" : " (the record is kept as " + aside.string() + ")");
    world_.log().Write(line);
    std::cerr << "cellfall: " << line << '\n';
}

bool GameInProgress::Resume() {
    if (folder_.empty()) return false;
    std::string text, failure;
    switch (eng::storefile::ReadAll(file(), kMaxRecordBytes, text, failure)) {
        case eng::storefile::Read::Missing: return false;
        case eng::storefile::Read::Text: break;
        case eng::storefile::Read::NotRegular:
        case eng::storefile::Read::Failed:
            world_.log().Write("game in progress: " + file().string() + " cannot be read (" + failure + "); the game starts at the menu");
            return false;
    }
    return Replay(text);
}

bool GameInProgress::Replay(const std::string& text) {
    // A record whose replay brings the program down (a fault of the game itself) must not do so
    // at every start: while it plays it goes by another name, and only a replay that ends well
    // gives it its name back.
    std::filesystem::path playing = file();
    playing += ".playing";
    std::error_code moved;
    std::filesystem::rename(file(), playing, moved);
    if (moved) {
        world_.log().Write("game in progress: " + file().string() + " cannot be renamed (" + moved.message() + "); the game starts at the menu");
        return false;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::filesystem::path storeFolder = world_.store().FilePath().parent_path();
    const std::optional<eng::Reachability> network = world_.device().NetworkOverride();
    const auto putStoreBack = [&] {
        if (!storeFolder.empty()) world_.store().Open(storeFolder, world_.log());
        world_.device().SetNetworkOverride(network);
    };
    std::string problem;
    try {
        const GameRecord record = ParseGameRecord(text, file().string());
        const auto applied = [this](const headless::ScriptEvent& e) {
            BeforeInput();
            Event(e);
        };
        const auto frameTime = [this](long, double seconds) {
            BeforeInput();
            FrameTime(seconds);
        };
        PlayGameRecord(world_, record, file().string(), applied, frameTime);
        frames_ = record.frames;
        if (!recording_ || !game::GameInPlay(world_)) problem = file().string() + ": the recorded game is over when played again";
        else if (GameStateCheck(world_) != record.check) problem = file().string() + ": playing the record again gives another game";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    putStoreBack();
    if (!problem.empty()) {
        recording_ = starting_ = false;
        KeepAside(playing, problem);
        world_.LoadSceneNow("Menu");
        return false;
    }
    std::filesystem::rename(playing, file(), moved);
    onFile_ = !moved;
    // Nothing the record left held is held now, and the game waits for the player: what a lost
    // focus does, and written as one, so the record still plays to what this run sees.
    recorder_.Focus(world_.FramesRun());
    world_.input().ReleaseAll();
    game::OnFocusLost(world_);
    savedLength_ = static_cast<std::size_t>(script_.tellp());
    savedFrames_ = frames_;
    wasPaused_ = true;
    resumeSeconds_ = SecondsSince(t0);
    world_.log().Write("game in progress: brought back after " + std::to_string(frames_) + " frames, paused");
    return true;
}

}  // namespace app
