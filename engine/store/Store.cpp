#include "engine/store/Store.h"

#include "engine/store/StoreFile.h"
#include "engine/store/StoreKey.h"

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "cellfall-store 1";
constexpr std::string_view kEndKey = "end";
// Beyond this many distinct bad keys a runaway caller would only flood the log.
constexpr std::size_t kMaxReportedKeys = 64;

static_assert(sizeof(int) == 4, "store values are 32-bit");

enum class Number { Ok, Bad, OutOfRange };

// Checks the characters itself first, so that "", "-" and "+5" are Bad, and so is "-5" where no
// minus is allowed. What is left for from_chars to find is overflow: "2147483648" read into an int
// is OutOfRange.
template <typename T>
Number ParseDecimal(std::string_view text, bool allowMinus, T& out) {
    std::size_t i = (allowMinus && !text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return Number::Bad;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return Number::Bad;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) return Number::OutOfRange;
    if (ec != std::errc() || ptr != text.data() + text.size()) return Number::Bad;
    return Number::Ok;
}

// Keys reach the log from game code; keep control bytes and huge keys out of it.
std::string Printable(std::string_view key) {
    std::string out = "\"";
    std::size_t shown = 0;
    // Read as unsigned, so bytes from 0x80 up compare as large values and print as two hex digits.
    for (unsigned char c : key) {
        // Counts bytes of the key, not of the output: the 81st byte becomes the dots.
        if (++shown > 80) {
            out += "...";
            break;
        }
        // Quotes and backslashes are escaped as well, so the end of the quoted key is
        // unmistakable; a newline shows as \x0a.
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::size_t LineOf(std::string_view text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

}  // namespace

std::optional<Store::ValueMap> Store::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::size_t line, const std::string& what) -> std::optional<ValueMap> {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    if (text.size() > kMaxFileBytes) {
        if (error) *error = "size " + std::to_string(text.size()) + " bytes: over the 1 MiB limit";
        return std::nullopt;
    }
    // Looked for before the line loop starts, so the line number has to be counted separately.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) return fail(LineOf(text, nul), "NUL byte");

    ValueMap values;
    std::size_t pos = 0, line = 0;
    bool ended = false;
    while (pos < text.size()) {
        ++line;
        const std::size_t nl = text.find('\n', pos);
        // Without this, a file cut inside "best 120" could pass "best 12" off as a proper entry.
        if (nl == std::string_view::npos) return fail(line, "line not ended by \\n (file cut short?)");
        const std::string_view l = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (ended) return fail(line, "text after the end line");
        if (line == 1) {
            if (l != kHeader) return fail(line, "bad header, expected \"cellfall-store 1\"");
            continue;
        }
        const std::size_t sp = l.find(' ');
        if (sp == std::string_view::npos) return fail(line, "expected \"key value\"");
        const std::string_view key = l.substr(0, sp), number = l.substr(sp + 1);
        // Tested before the key check, which would reject the word. The count reveals whole
        // entries that were lost or added, which the checks on single lines cannot see.
        if (key == kEndKey) {
            std::size_t count = 0;
            if (ParseDecimal(number, false, count) != Number::Ok) return fail(line, "bad end line");
            if (count != values.size())
                return fail(line, "end line counts " + std::to_string(count) + " entries, found " +
                                      std::to_string(values.size()));
            // Reading goes on instead of returning here, so that the next pass can reject text
            // after the end line.
            ended = true;
            continue;
        }
        if (!IsStorableKey(key)) return fail(line, "bad key");
        int value = 0;
        switch (ParseDecimal(number, true, value)) {
            case Number::Bad: return fail(line, "bad value");
            case Number::OutOfRange: return fail(line, "value out of range");
            case Number::Ok: break;
        }
        // Comes before the order test so that a repeated key gets its own message.
        if (values.contains(key)) return fail(line, "duplicate key");
        // Sorted input means each new key belongs at the end, which is what the hint below relies
        // on for cheap insertion.
        if (!values.empty() && key < values.rbegin()->first) return fail(line, "key out of order");
        values.emplace_hint(values.end(), std::string(key), value);
    }
    if (line == 0) return fail(1, "empty file, expected header");
    if (!ended) return fail(line + 1, "missing end line (file cut short?)");
    return values;
}

// The map iterates in key order, the order Parse insists on.
std::string Store::Serialize(const ValueMap& values) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
        out += key;
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    }
    out += "end " + std::to_string(values.size()) + "\n";
    return out;
}

Store::ValueMap Store::Salvage(std::string_view text) {
    ValueMap values;
    if (text.size() > kMaxFileBytes) text = text.substr(0, kMaxFileBytes);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view l = text.substr(pos, nl - pos);
        pos = nl + 1;
        const std::size_t sp = l.find(' ');
        if (sp == std::string_view::npos || l == kHeader) continue;
        const std::string_view key = l.substr(0, sp);
        int value = 0;
        if (!IsStorableKey(key) || ParseDecimal(l.substr(sp + 1), true, value) != Number::Ok) continue;
        values.emplace(std::string(key), value);  // a second line for the key changes nothing
    }
    return values;
}

void Store::Reset() {
    values_.clear();
    changed_.clear();
    reportedKeys_.clear();
    folder_.clear();
    file_.clear();
    target_.clear();
    notKept_.clear();
    ++notKeptChanges_;
    notKeptByWrite_ = false;
    pendingFile_.clear();
    reportedPending_.clear();
    log_ = nullptr;
    writeCount_ = 0;
    readCount_ = 0;
    dirty_ = false;
    writeFailing_ = false;
    refused_ = false;
}

void Store::Report(const std::string& line) {
    if (log_) log_->Write(line);
}

std::string Store::Name() const {
    return target_ == file_ || target_.empty() ? file_.string() : file_.string() + " (a link to " + target_.string() + ")";
}

void Store::OpenInMemory() {
    // After a failed Open the reason stays: the values are still not kept.
    std::string why = std::move(notKept_);
    Reset();
    notKept_ = std::move(why);
}

void Store::KeepLargest(std::string key) { largest_.insert(std::move(key)); }

bool Store::Open(const fs::path& folder, Log& log) {
    Reset();
    log_ = &log;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        notKept_ = "cannot create folder " + folder.string() + ": " + ec.message();
        Report("store: " + notKept_ + "; keeping values in memory");
        return false;
    }
    // Listing the folder is the cheapest proof that files in it can be found at all.
    fs::directory_iterator probe(folder, ec);
    if (ec) {
        notKept_ = "cannot read folder " + folder.string() + ": " + ec.message();
        Report("store: " + notKept_ + "; keeping values in memory");
        return false;
    }
    folder_ = folder;
    file_ = folder / "store.txt";
    // A store file that is a link is read and written where the link points; the link stays.
    std::string failure;
    target_ = storefile::FollowLinks(file_, failure);
    if (target_.empty()) {
        Refuse(file_.string() + " " + failure);
        return true;
    }
    {
        // Reading needs no lock where none can be had (a read-only folder has no writer to wait
        // for, a copy stopped while it holds it may never let go): every write is one rename, so
        // the file read is always whole. Only the leftovers wait for the lock.
        storefile::Lock lock;
        if (lock.Take(target_, kLockWaitSeconds, failure)) storefile::RemoveLeftovers(target_);
        ValueMap values;
        if (const Found found = ReadFile(values, true); found == Found::Values || found == Found::Salvaged)
            values_ = std::move(values);
        // Changes another copy could not write are this run's to write.
        if (refused_ || TakePending(values_).empty()) return true;
        for (const auto& [key, value] : values_) changed_.insert(key);
        dirty_ = true;
    }
    Flush();
    return true;
}

void Store::Refuse(const std::string& why) {
    refused_ = true;
    notKept_ = why;
    notKeptByWrite_ = false;
    ++notKeptChanges_;
    Report("store: " + why + "; keeping it untouched and the values in memory, not writing it in this run");
}

Store::Found Store::ReadFile(ValueMap& values, bool atStart) {
    std::string text, failure;
    ++readCount_;
    switch (storefile::ReadAll(target_, kMaxFileBytes, text, failure)) {
        case storefile::Read::Missing: return Found::Nothing;
        case storefile::Read::NotRegular:
            // A FIFO, a socket, a device (a link to /dev/null, say) or a folder: never replaced.
            // Found in mid-run, the write that follows fails and tells why (and the next may work).
            if (!atStart) return Found::Nothing;
            Refuse(Name() + " " + storefile::NotRegular(target_));
            return Found::Refused;
        case storefile::Read::Failed:
            // Only text that fails to parse is damage; a file that cannot be read now may be whole.
            Refuse(Name() + " " + failure);
            return Found::Refused;
        case storefile::Read::Text: break;
    }
    std::string error;
    if (auto parsed = Parse(text, &error)) {
        values = std::move(*parsed);
        return Found::Values;
    }
    // Every line that still parses is kept (the best above all), and the whole file is set aside
    // for the player as it was.
    values = Salvage(text);
    const std::string kept =
        "; keeping the " + std::to_string(values.size()) + (values.size() == 1 ? " readable entry" : " readable entries");
    std::string asideFailure;
    const fs::path aside = KeepAside(asideFailure);
    if (aside.empty()) {
        Refuse(Name() + " " + error + "; could not keep it aside (" + asideFailure + ")");
        if (atStart) values_ = std::move(values);
        return Found::Refused;
    }
    Report("store: " + Name() + " " + error + "; kept aside as " + aside.string() +
           (values.empty() ? (atStart ? ", starting empty" : ", writing the values in memory") : kept));
    if (values.empty()) return Found::Nothing;
    if (atStart) {
        // Written again soon, as a whole file.
        for (const auto& [key, value] : values) changed_.insert(key);
        dirty_ = true;
    }
    return Found::Salvaged;
}

fs::path Store::KeepAside(std::string& failure) {
    // A damaged file may be all that is left of a player's scores, so it is never overwritten.
    for (int n = 0; n < kMaxDamagedCopies; ++n) {
        fs::path candidate = target_;
        candidate += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code ec;
        // rename would silently replace an existing file, so a free name is needed. The status is
        // that of a link itself, so even a link to nowhere counts as taken, and so does a name
        // that cannot be examined.
        if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
        if (::rename(target_.c_str(), candidate.c_str()) != 0) {
            failure = storefile::ErrnoText(errno);
            return {};
        }
        return candidate;
    }
    failure = std::to_string(kMaxDamagedCopies) + " damaged copies already";
    return {};
}

// Starts from the file and lays this process's values over it. With best 90 and sound 1 in the
// file, best 120 and sound 0 in memory, and best a KeepLargest key, the result is best 120 and
// sound 1; had sound been changed here, it would be 0. The largest rule is tested first, so a
// changed but lower value does not win.
Store::ValueMap Store::Merge(const ValueMap& file) const {
    ValueMap merged = file;
    for (const auto& [key, value] : values_) {
        const auto it = merged.find(key);
        if (it == merged.end()) merged.emplace(key, value);  // nothing is dropped, whoever lost it
        else if (largest_.contains(key)) it->second = std::max(it->second, value);
        else if (changed_.contains(key)) it->second = value;
    }
    return merged;
}

bool Store::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

int Store::Get(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::Set(std::string_view key, int value) {
    if (!IsStorableKey(key)) {
        if (reportedKeys_.size() < kMaxReportedKeys && reportedKeys_.emplace(key).second)
            Report("store: ignoring invalid key " + Printable(key) +
                   " (keys are 1 to 64 of A-Z a-z 0-9 _ . - and not \"end\")");
        return;
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (it->second != value) {
        // A lower offer for a key that never goes down changes nothing: it would only make every
        // write re-read the file to find the larger value again.
        if (value < it->second && largest_.contains(key)) return;
        it->second = value;
    } else {
        return;
    }
    dirty_ = true;
    if (!changed_.contains(key)) changed_.emplace(key);
}

bool Store::Flush() {
    if (!dirty_) return true;
    if (holdWrites_) return false;
    if (file_.empty()) {
        dirty_ = false;
        changed_.clear();
        return true;
    }
    if (refused_) return false;
    std::string failure;
    auto fail = [&] {
        if (!writeFailing_) {
            const std::string line = "store: cannot write " + Name() + ": " + failure + "; keeping values in memory";
            Report(line);
            if (tellFailure_) tellFailure_(line);
        }
        SetWriteProblem("cannot write " + Name() + ": " + failure);
        writeFailing_ = true;
        return false;
    };
    // After one failure, or while changes wait beside the store, a lock that stays taken is not
    // waited for at every frame.
    storefile::Lock lock;
    if (!lock.Take(target_, writeFailing_ || !pendingFile_.empty() ? 0.0 : kLockWaitSeconds, failure)) {
        std::string pendingFailure;
        if (lock.Busy() && KeepPending(pendingFailure)) {
            dirty_ = false;  // kept: the keys stay marked as changed for the next merge
            return true;
        }
        if (!pendingFailure.empty()) failure += "; " + pendingFailure;
        return fail();
    }
    ValueMap file;
    const Found found = ReadFile(file, false);
    if (found == Found::Refused) return false;
    ValueMap base = found == Found::Nothing ? ValueMap() : file;
    const std::vector<fs::path> pending = TakePending(base);
    ValueMap merged = Merge(base);
    const bool upToDate = found == Found::Values && pending.empty() && merged == file;
    if (!upToDate && !storefile::Replace(target_, Serialize(merged), failure)) {
        values_ = std::move(merged);  // the keys this process changed stay marked as changed
        return fail();
    }
    // Merged into the file: the pending files (this process's among them) have done their work.
    for (const fs::path& p : pending) ::unlink(p.c_str());
    pendingFile_.clear();
    if (merged != values_) ++adoptedChanges_;
    values_ = std::move(merged);
    changed_.clear();
    dirty_ = false;
    if (!upToDate) ++writeCount_;
    if (writeFailing_) Report("store: " + Name() + " written again");
    writeFailing_ = false;
    SetWriteProblem({});
    return true;
}

void Store::SetWriteProblem(const std::string& why) {
    // A reason the store gave at the open (a file it must not write) stays.
    if (notKeptByWrite_ ? notKept_ == why : (why.empty() || !notKept_.empty())) return;
    notKept_ = why;
    notKeptByWrite_ = !why.empty();
    ++notKeptChanges_;
}

std::vector<fs::path> Store::TakePending(ValueMap& values) {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    const std::string prefix = target_.filename().string() + ".pending-";
    std::error_code ec;
    for (fs::directory_iterator it(target_.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code timeError;
        found.emplace_back(fs::last_write_time(it->path(), timeError), it->path());
    }
    std::sort(found.begin(), found.end());  // the older changes first, so the later ones win
    std::vector<fs::path> taken;
    for (const auto& [when, path] : found) {
        std::string text, failure, error;
        std::optional<ValueMap> parsed;
        if (storefile::ReadAll(path, kMaxFileBytes, text, failure) == storefile::Read::Text) parsed = Parse(text, &error);
        if (!parsed) {
            // Not ours to judge further: left where it is, and told once.
            if (reportedPending_.insert(path.string()).second)
                Report("store: " + path.string() + " cannot be merged (" + (failure.empty() ? error : failure) + "); left as it is");
            continue;
        }
        for (const auto& [key, value] : *parsed) {
            auto [at, added] = values.emplace(key, value);
            if (!added) at->second = largest_.contains(key) ? std::max(at->second, value) : value;
        }
        taken.push_back(path);
    }
    return taken;
}

bool Store::KeepPending(std::string& failure) {
    ValueMap changes;
    for (const auto& [key, value] : values_)
        if (changed_.contains(key)) changes.emplace(key, value);
    // A new name every time, the older file removed only once the new one is whole: a copy that
    // holds the lock may have read the older one and will remove it after its write, and must
    // never remove changes it did not see.
    fs::path next = target_;
    next += ".pending" + storefile::RandomSuffix();
    if (!storefile::Replace(next, Serialize(changes), failure)) return false;
    if (pendingFile_.empty())
        Report("store: " + target_.string() + ".lock is held by another process; the changes wait in " + next.string() +
               " for the next copy that takes it");
    else
        ::unlink(pendingFile_.c_str());
    pendingFile_ = std::move(next);
    return true;
}

bool Store::SyncWithFile() {
    if (file_.empty()) return Flush();
    const bool held = std::exchange(holdWrites_, false);
    // Dirty or not, a write re-reads and merges; when the merge is what the file holds, nothing
    // is written and the store is clean again.
    dirty_ = true;
    const bool written = Flush();
    holdWrites_ = held;
    return written;
}

}  // namespace eng
