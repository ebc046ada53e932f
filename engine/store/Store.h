#pragma once
// The persistent key-value store of integers (best score, sound switches).
// Values live in memory; the file is rewritten atomically only when a value
// changed, so a crash costs at most the latest changes and never the file.
// Several processes may share one file: each write happens under a lock on the
// file, re-reads it and merges, so no process writes stale values over another's.
// Nothing here throws or stops the game: trouble is reported in the log.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/log/Log.h"

namespace eng {

class Store {
public:
    using ValueMap = std::map<std::string, int, std::less<>>;

    // Opens (and creates, with parents) the folder; reads `store.txt` if present.
    // Returns false only when the folder cannot be created or read at all (also logged).
    bool Open(const std::filesystem::path& folder, Log& log);
    // No file and no log: values only live as long as the store. Keeps NotKept() from a failed Open.
    void OpenInMemory();
    bool Has(std::string_view key) const;
    int Get(std::string_view key, int fallback = 0) const;
    // Marks the store dirty only when the value differs or is new.
    void Set(std::string_view key, int value);
    // A key whose stored value never goes down: a merge with the file keeps the larger value.
    void KeepLargest(std::string key);
    bool Dirty() const { return dirty_; }
    // Writes if dirty: under the lock, re-reads the file and merges (a key this process changed
    // since it last read keeps its value, others take the file's; a KeepLargest key the larger).
    // Returns false when nothing could be written (values stay in memory, still dirty).
    bool Flush();
    // For a backend whose store file is only a copy of the real one (the browser's, of the
    // page's IndexedDB, which other tabs share): while writes are held, Flush leaves the values
    // dirty, and the backend calls SyncWithFile once it holds the real file's lock and has put
    // the real file's contents in place.
    void HoldWrites(bool hold) { holdWrites_ = hold; }
    // Re-reads the file and merges it with memory by the rules of a write, even while writes
    // are held or nothing changed here (so another copy's values reach this one), and writes
    // the merged values when they differ from the file. Returns what Flush returns.
    bool SyncWithFile();
    std::size_t WriteCount() const { return writeCount_; }
    // How often the file was read (at the open and before writes): each read takes the lock.
    std::size_t ReadCount() const { return readCount_; }
    const ValueMap& Values() const { return values_; }
    // Empty for a store opened in memory.
    const std::filesystem::path& FilePath() const { return file_; }
    // Why this run's values will not be kept (a file that cannot be read, a damaged file that
    // could not be set aside, no folder...); empty while they are.
    const std::string& NotKept() const { return notKept_; }
    // For the host, which knows things the store does not (a folder deleted at exit).
    void SetNotKept(std::string why) { notKept_ = std::move(why); }

    static std::optional<ValueMap> Parse(std::string_view text, std::string* error);
    static std::string Serialize(const ValueMap& values);

    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // How long a write waits for another process's write to finish.
    static constexpr double kLockWaitSeconds = 2.0;
    // Damaged files are kept as store.txt.damaged, .damaged.1 ... up to this many.
    static constexpr int kMaxDamagedCopies = 1000;

private:
    void Reset();
    void Report(const std::string& line);
    std::string Name() const;
    enum class Found { Nothing, Values, Refused };
    // Reads the file under the lock; sets a damaged one aside. Refused: it must not be written.
    Found ReadFile(ValueMap& values, bool atStart);
    void Refuse(const std::string& why);
    ValueMap Merge(const ValueMap& file) const;
    std::filesystem::path KeepAside(std::string& failure);

    ValueMap values_;
    std::set<std::string, std::less<>> changed_;  // set since the file was last read
    std::set<std::string, std::less<>> largest_;
    std::set<std::string, std::less<>> reportedKeys_;
    std::filesystem::path folder_;
    std::filesystem::path file_;    // <folder>/store.txt, as reported
    std::filesystem::path target_;  // the file really read and written: file_, or where its link points
    std::string notKept_;
    bool refused_ = false;  // the file is never written in this run
    Log* log_ = nullptr;
    std::size_t writeCount_ = 0;
    std::size_t readCount_ = 0;
    bool dirty_ = false;
    bool writeFailing_ = false;
    bool holdWrites_ = false;
};

}  // namespace eng
