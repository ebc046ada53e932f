#include "game/frontend/ScoreBook.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/store/StoreFile.h"

namespace game {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "cellfall-scores 1";

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ') continue;
        words.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

// A whole number from 0 to `high`, digits only.
template <class T>
bool ReadCount(std::string_view word, T high, T& out) {
    if (word.empty() || word.size() > 19) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && out <= high;
}

bool ReadDate(std::string_view word) {
    if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max() / 4;
constexpr int kIntHigh = std::numeric_limits<int>::max();

std::int64_t Sum(std::int64_t a, std::int64_t b) { return std::min(kBig, a + b); }

bool BetterFirst(const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; }

}  // namespace

void PlayTotals::Add(const PlayTotals& o) {
    games = Sum(games, o.games);
    lines = Sum(lines, o.lines);
    pieces = Sum(pieces, o.pieces);
    millis = Sum(millis, o.millis);
    scoreSum = Sum(scoreSum, o.scoreSum);
    bestLevel = std::max(bestLevel, o.bestLevel);
}

ScoreBook::ScoreBook(fs::path folder, eng::Log& log) : log_(log) {
    if (folder.empty()) return;
    file_ = folder / "scores.txt";
    std::string failure;
    target_ = eng::storefile::FollowLinks(file_, failure);
    if (target_.empty()) {
        refused_ = true;
        notKept_ = file_.string() + " " + failure;
        Report("scores: " + notKept_ + "; keeping it untouched, not writing it in this run");
        return;
    }
    Refresh();
}

ScoreBook* ScoreBook::Of(const eng::World& world) { return world.Service<ScoreBook>(); }

void ScoreBook::Report(const std::string& line) { log_.Write(line); }

ScoreBook::Found ScoreBook::ReadFile(ScoreFile& into) {
    std::string text, failure;
    switch (eng::storefile::ReadAll(target_, kMaxFileBytes, text, failure)) {
        case eng::storefile::Read::Missing: return Found::Nothing;
        case eng::storefile::Read::NotRegular:
            refused_ = true;
            notKept_ = Name() + " is not a regular file";
            Report("scores: " + notKept_ + "; leaving it alone, not writing it in this run");
            return Found::Refused;
        case eng::storefile::Read::Failed:
            // The file may be whole: it is neither set aside nor written over.
            refused_ = true;
            notKept_ = Name() + " " + failure;
            Report("scores: " + notKept_ + "; keeping it untouched, not writing it in this run");
            return Found::Refused;
        case eng::storefile::Read::Text: break;
    }
    std::string error;
    if (auto parsed = Parse(text, &error)) {
        into = std::move(*parsed);
        return Found::Values;
    }
    // Damaged: kept aside under a name not yet taken, since it may be all that is left of the
    // player's games; the book goes on without it.
    for (int n = 0; n < kMaxDamagedCopies; ++n) {
        fs::path aside = target_;
        aside += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
        if (std::rename(target_.c_str(), aside.c_str()) != 0) break;
        Report("scores: " + Name() + " " + error + "; kept aside as " + aside.string() + ", starting empty");
        return Found::Nothing;
    }
    refused_ = true;
    notKept_ = Name() + " " + error + "; could not keep it aside";
    Report("scores: " + notKept_ + "; keeping it untouched, not writing it in this run");
    return Found::Refused;
}

void ScoreBook::Refresh() {
    if (!file_.empty() && !refused_) {
        std::string failure;
        eng::storefile::Lock lock;
        // Reading needs no lock where none can be had: a read-only folder has no writer to wait for.
        if (lock.Take(target_, kLockWaitSeconds, failure)) eng::storefile::RemoveLeftovers(target_);
        ScoreFile file;
        if (ReadFile(file) != Found::Refused) read_ = std::move(file);
    }
    shown_ = Merge(read_, pending_);
}

bool ScoreBook::Write() {
    if (file_.empty() || refused_) return false;
    std::string failure;
    eng::storefile::Lock lock;
    bool ok = lock.Take(target_, writeFailing_ ? 0.0 : kLockWaitSeconds, failure);
    if (ok) {
        ScoreFile file;
        if (ReadFile(file) == Found::Refused) return false;
        ScoreFile merged = Merge(file, pending_);
        ok = eng::storefile::Replace(target_, Serialize(merged), failure);
        if (ok) {
            ++writeCount_;
            read_ = std::move(merged);
            pending_.clear();
        } else {
            read_ = std::move(file);
        }
    }
    if (!ok) {
        if (!writeFailing_) Report("scores: cannot write " + Name() + ": " + failure + "; keeping the games in memory");
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) Report("scores: " + Name() + " written again");
    writeFailing_ = false;
    return true;
}

std::optional<std::size_t> ScoreBook::Record(ScoreEntry entry) {
    entry.date = today_();
    pending_.push_back(entry);
    Write();
    shown_ = Merge(read_, pending_);
    // Of equal games the new one stands after the older ones: the last equal entry is it.
    const auto& e = shown_.entries;
    for (std::size_t i = e.size(); i-- > 0;)
        if (e[i] == entry) return i;
    return std::nullopt;
}

ScoreFile ScoreBook::Merge(const ScoreFile& from, const std::vector<ScoreEntry>& added) {
    ScoreFile merged = from;
    for (const ScoreEntry& g : added) {
        PlayTotals one;
        one.games = 1;
        one.lines = g.lines;
        one.pieces = g.pieces;
        one.millis = g.millis;
        one.scoreSum = g.score;
        one.bestLevel = g.level;
        merged.totals.Add(one);
        merged.entries.push_back(g);
    }
    std::stable_sort(merged.entries.begin(), merged.entries.end(), BetterFirst);
    if (merged.entries.size() > kMaxEntries) merged.entries.resize(kMaxEntries);
    return merged;
}

std::string ScoreBook::Serialize(const ScoreFile& f) {
    const PlayTotals& t = f.totals;
    std::string s(kHeader);
    s += "\ntotals " + std::to_string(t.games) + " " + std::to_string(t.lines) + " " + std::to_string(t.pieces) + " " +
         std::to_string(t.millis) + " " + std::to_string(t.scoreSum) + " " + std::to_string(t.bestLevel) + "\n";
    for (const ScoreEntry& g : f.entries)
        s += "game " + std::to_string(g.score) + " " + std::to_string(g.level) + " " + std::to_string(g.lines) + " " +
             std::to_string(g.pieces) + " " + std::to_string(g.millis) + " " + g.date + "\n";
    s += "end " + std::to_string(f.entries.size()) + "\n";
    return s;
}

std::optional<ScoreFile> ScoreBook::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::size_t line, const std::string& what) -> std::optional<ScoreFile> {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    if (text.size() > kMaxFileBytes) return fail(1, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    if (text.find('\0') != std::string_view::npos) return fail(1, "holds a NUL byte");
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) return fail(lines.size() + 1, "no line end (the file was cut short)");
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (lines.empty() || lines[0] != kHeader) return fail(1, "expected '" + std::string(kHeader) + "'");
    if (lines.size() < 3) return fail(lines.size() + 1, "missing the totals or the end line (the file was cut short)");

    ScoreFile f;
    const auto totals = Words(lines[1]);
    PlayTotals& t = f.totals;
    if (totals.size() != 7 || totals[0] != "totals") return fail(2, "expected 'totals' and six numbers");
    if (!ReadCount(totals[1], kBig, t.games) || !ReadCount(totals[2], kBig, t.lines) ||
        !ReadCount(totals[3], kBig, t.pieces) || !ReadCount(totals[4], kBig, t.millis) ||
        !ReadCount(totals[5], kBig, t.scoreSum) || !ReadCount(totals[6], kIntHigh, t.bestLevel))
        return fail(2, "a total is not a whole number from 0 up");

    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const auto w = Words(lines[i]);
        const std::size_t n = i + 1;
        if (w.size() != 7 || w[0] != "game") return fail(n, "expected 'game' and six values");
        ScoreEntry g;
        if (!ReadCount(w[1], kIntHigh, g.score) || !ReadCount(w[2], kIntHigh, g.level) || g.level < 1 ||
            !ReadCount(w[3], kIntHigh, g.lines) || !ReadCount(w[4], kIntHigh, g.pieces) || !ReadCount(w[5], kBig, g.millis))
            return fail(n, "a value is not a whole number in its range");
        if (!ReadDate(w[6])) return fail(n, "the date is not YYYY-MM-DD");
        g.date = std::string(w[6]);
        if (!f.entries.empty() && g.score > f.entries.back().score) return fail(n, "not in order, best first");
        if (f.entries.size() == kMaxEntries) return fail(n, "more than " + std::to_string(kMaxEntries) + " games");
        f.entries.push_back(std::move(g));
    }
    const auto end = Words(lines.back());
    std::size_t count = 0;
    if (end.size() != 2 || end[0] != "end" || !ReadCount(end[1], std::size_t{1000}, count))
        return fail(lines.size(), "expected 'end N'");
    if (count != f.entries.size()) return fail(lines.size(), "the end line counts " + std::to_string(count) + " games, the file has " + std::to_string(f.entries.size()));
    return f;
}

}  // namespace game
