#include "app/BestGameFile.h"

#include <charconv>
#include <iostream>
#include <system_error>

#include "engine/store/StoreFile.h"
#include "platform/common/InputScript.h"

namespace app {
namespace {

constexpr std::string_view kBestGameHeader = "cellfall best game 1";
constexpr std::string_view kScore = "score ";
constexpr std::size_t kMaxFileBytes = headless::kMaxScriptBytes + 128 * 1024;

}  // namespace

std::string FormatBestGame(const BestGame& game) {
    return std::string(kBestGameHeader) + '\n' + std::string(kScore) + std::to_string(game.score) + '\n' + FormatGameRecord(game.record);
}

BestGame ParseBestGame(std::string_view text, const std::string& fileName) {
    const auto fail = [&](int line, const std::string& what) { throw headless::ScriptError(fileName + ":" + std::to_string(line) + ": " + what); };
    const auto lineAt = [&](std::size_t from) { return text.substr(from, std::min(text.find('\n', from), text.size()) - from); };
    if (text.size() > kMaxFileBytes) fail(1, "over " + std::to_string(kMaxFileBytes) + " bytes");
    if (lineAt(0) != kBestGameHeader) fail(1, "not a kept best game (its first line must be \"" + std::string(kBestGameHeader) + "\")");
    const std::size_t second = kBestGameHeader.size() + 1;
    if (second >= text.size()) fail(2, "the file ends before its score");
    const std::string_view score = lineAt(second);
    BestGame game;
    const char* digits = score.data() + std::min(kScore.size(), score.size());
    const auto [end, ec] = std::from_chars(digits, score.data() + score.size(), game.score);
    if (score.substr(0, kScore.size()) != kScore || ec != std::errc() || end != score.data() + score.size() || game.score < 0)
        fail(2, "score: a whole number from 0 expected");
    const std::size_t record = second + score.size() + 1;
    if (record >= text.size()) fail(3, "the file ends before its game record");
    try {
        game.record = ParseGameRecord(text.substr(record), fileName);
    } catch (const headless::ScriptError& e) {
        // The record's lines are counted from its own first; the file's two lines come before.
        const std::string what = e.what();
        const std::size_t colon = what.find(':', fileName.size() + 1);
        int line = 0;
        std::from_chars(what.data() + fileName.size() + 1, what.data() + colon, line);
        fail(line + 2, what.substr(colon + 2));
    }
    return game;
}

void BestGameFile::Report(const std::string& line) {
    log_.Write(line);
    std::cerr << "cellfall: " << line << '\n';
}

BestGameFile::Found BestGameFile::ReadFile(std::optional<BestGame>& into) {
    into.reset();
    std::string text, failure;
    switch (eng::storefile::ReadAll(file(), kMaxFileBytes, text, failure)) {
        case eng::storefile::Read::Missing: return Found::Nothing;
        // The log alone: a folder that cannot be read is the store's to tell the player of.
        case eng::storefile::Read::NotRegular:
            log_.Write("best game: " + file().string() + " is not a regular file; leaving it alone");
            return Found::Unreadable;
        case eng::storefile::Read::Failed:
            log_.Write("best game: " + file().string() + " " + failure + "; leaving it alone");
            return Found::Unreadable;
        case eng::storefile::Read::Text: break;
    }
    try {
        into = ParseBestGame(text, file().string());
        return Found::Game;
    } catch (const headless::ScriptError& e) {
        SetAside(e.what());
        return Found::Nothing;
    }
}

void BestGameFile::SetAside(const std::string& why) {
    std::filesystem::path aside = file();
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(file(), aside, ec);
    Report("best game: " + why + (ec ? "; it could not be set aside (" + ec.message() + ")" : "; set aside as " + aside.string()));
}

std::optional<BestGame> BestGameFile::Read() {
    if (folder_.empty()) return std::nullopt;
    std::optional<BestGame> game;
    ReadFile(game);
    return game;
}

bool BestGameFile::Keep(const BestGame& game) {
    if (folder_.empty()) return false;
    std::string failure;
    eng::storefile::Lock lock;
    if (!lock.Take(file(), kLockWaitSeconds, failure)) {
        Report("best game: " + file().string() + " not written: " + failure);
        return false;
    }
    eng::storefile::RemoveLeftovers(file());
    // Another copy may have kept a better game since this one began.
    std::optional<BestGame> kept;
    if (ReadFile(kept) == Found::Unreadable || (kept && kept->score >= game.score)) return false;
    if (!eng::storefile::Replace(file(), FormatBestGame(game), failure)) {
        Report("best game: " + file().string() + " not written: " + failure);
        return false;
    }
    return true;
}

}  // namespace app
