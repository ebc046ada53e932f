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
#include <vector>

#include "engine/log/Log.h"

namespace eng {

class Store {
public:
    using ValueMap = std::map<std::string, int, std::less<>>;

    // Opens (and creates, with parents) the folder; reads `store.txt` if present, with the changes
    // other copies left beside it while the lock was held (`store.txt.pending-XXXXXX`).
    // Returns false only when the folder cannot be created or read at all (also logged).
    bool Open(const std::filesystem::path& folder, Log& log);
    // No file and no log: values only live as long as the store. Keeps NotKept() from a failed Open.
    void OpenInMemory();
    bool Has(std::string_view key) const;
    int Get(std::string_view key, int fallback = 0) const;
    // Marks the store dirty only when the value differs or is new; a KeepLargest key only takes a
    // larger value.
    void Set(std::string_view key, int value);
    // A key whose stored value never goes down: a merge with the file keeps the larger value.
    void KeepLargest(std::string key);
    bool Dirty() const { return dirty_; }
    // Writes if dirty: under the lock, re-reads the file and merges (a key this process changed
    // since it last read keeps its value, others take the file's; a KeepLargest key the larger).
    // When another process holds the lock beyond a frame's wait, this process's changes are kept
    // beside the store instead (a pending file, merged by the next copy that takes the lock) and
    // Flush returns true. Returns false when nothing could be kept (values stay in memory, dirty).
    bool Flush();
    // The changes wait in a pending file beside the store for the next copy that takes the lock.
    bool ChangesPending() const { return !pendingFile_.empty(); }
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
    // Counts the merges that brought another copy's values into memory: a holder of a value read
    // earlier (a sound switch) reads it again when this moves, rather than write its stale one back.
    std::size_t AdoptedChanges() const { return adoptedChanges_; }
    // Empty for a store opened in memory.
    const std::filesystem::path& FilePath() const { return file_; }
    // Why this run's values will not be kept (a file that cannot be read, a damaged file that
    // could not be set aside, no folder...); empty while they are.
    const std::string& NotKept() const { return notKept_; }
    // For the host, which knows things the store does not (a folder deleted at exit).
    void SetNotKept(std::string why) {
        notKept_ = std::move(why);
        ++notKeptChanges_;
    }
    // Called once when writes start failing in mid-run (again after a write that succeeded), with
    // the log's line: the host says it where the player looks.
    void OnWriteFailure(std::function<void(const std::string&)> tell) { tellFailure_ = std::move(tell); }
    // Counts the changes of NotKept(), so that a notice on screen can follow a failure mid-run.
    std::size_t NotKeptChanges() const { return notKeptChanges_; }
    // The last write failed and its changes are in memory only (the host tells the player). A
    // file refused at the open is told by NotKept() from the start.
    bool WriteFailing() const { return writeFailing_ && dirty_; }

    static std::optional<ValueMap> Parse(std::string_view text, std::string* error);
    // What a damaged file still holds: every entry line that parses (a key seen twice keeps its
    // first value), whatever the other lines hold.
    static ValueMap Salvage(std::string_view text);
    static std::string Serialize(const ValueMap& values);

    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // How long a read or write waits for another process's: about a frame, so that a copy that
    // is stopped while it holds the lock never freezes another's window. Beyond it the changes
    // go to a pending file.
    static constexpr double kLockWaitSeconds = 0.015;
    // Damaged files are kept as store.txt.damaged, .damaged.1 ... up to this many.
    static constexpr int kMaxDamagedCopies = 1000;

private:
    void Reset();
    void Report(const std::string& line);
    std::string Name() const;
    // Salvaged: a damaged file set aside, the lines that parsed in the values.
    enum class Found { Nothing, Values, Salvaged, Refused };
    // Reads the file under the lock; sets a damaged one aside. Refused: it must not be written.
    Found ReadFile(ValueMap& values, bool atStart);
    void Refuse(const std::string& why);
    ValueMap Merge(const ValueMap& file) const;
    // Lays the pending files beside the store over `values`; returns the files laid.
    std::vector<std::filesystem::path> TakePending(ValueMap& values);
    bool KeepPending(std::string& failure);
    void SetWriteProblem(const std::string& why);
    std::filesystem::path KeepAside(std::string& failure);

    ValueMap values_;
    std::set<std::string, std::less<>> changed_;  // set since the file was last read
    std::set<std::string, std::less<>> largest_;
    std::set<std::string, std::less<>> reportedKeys_;
    std::filesystem::path folder_;
    std::filesystem::path file_;    // <folder>/store.txt, as reported
    std::filesystem::path target_;  // the file really read and written: file_, or where its link points
    std::string notKept_;
    std::size_t notKeptChanges_ = 0;
    std::function<void(const std::string&)> tellFailure_;  // kept across opens
    bool notKeptByWrite_ = false;  // notKept_ tells of a failed write, cleared by the next good one
    std::filesystem::path pendingFile_;  // this process's pending file, while it holds changes
    std::set<std::string, std::less<>> reportedPending_;
    bool refused_ = false;  // the file is never written in this run
    Log* log_ = nullptr;
    std::size_t writeCount_ = 0;
    std::size_t readCount_ = 0;
    std::size_t adoptedChanges_ = 0;
    bool dirty_ = false;
    bool writeFailing_ = false;
    bool holdWrites_ = false;
};

}  // namespace eng
