#pragma once
// The persistent key-value store of integers (best score, sound switches).
// Values live in memory; the file is rewritten atomically only when a value
// changed, so a crash costs at most the latest changes and never the file.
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
    // No file and no log: values only live as long as the store.
    void OpenInMemory();
    bool Has(std::string_view key) const;
    int Get(std::string_view key, int fallback = 0) const;
    // Marks the store dirty only when the value differs or is new.
    void Set(std::string_view key, int value);
    bool Dirty() const { return dirty_; }
    // Writes if dirty; returns false when the write failed (values stay in memory, still dirty).
    bool Flush();
    std::size_t WriteCount() const { return writeCount_; }
    const ValueMap& Values() const { return values_; }
    // Empty for a store opened in memory.
    const std::filesystem::path& FilePath() const { return file_; }

    static bool ValidKey(std::string_view key);
    static std::optional<ValueMap> Parse(std::string_view text, std::string* error);
    static std::string Serialize(const ValueMap& values);

    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

private:
    void Reset();
    void Report(const std::string& line);
    void Load();
    std::filesystem::path KeepAside(std::string& failure);

    ValueMap values_;
    std::set<std::string, std::less<>> reportedKeys_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    Log* log_ = nullptr;
    std::size_t writeCount_ = 0;
    bool dirty_ = false;
    bool writeFailing_ = false;
};

}  // namespace eng
