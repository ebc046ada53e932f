#pragma once
// One file of ours in the data folder (the store, the player's key map, the analytics lines, a
// recording, a table of scores...), written so that nothing of the player's or of the system's is
// harmed and no copy of the game hangs or loses another copy's changes:
//
// - only a regular file is ever written or replaced; a name that links to one is written through,
//   the link kept. Anything else there (a FIFO, a socket, a device node, a folder, a loop of links)
//   is refused with the reason, and the caller goes on from memory;
// - nothing is opened in a way that can block (a FIFO waits for its other end);
// - a whole-file save goes through a temporary file of a unique name beside the target, synced and
//   renamed over it; temporaries left by writers that were killed are removed at the first save,
//   or by Tidy, with the lock held;
// - where two copies of the game can save the same file, a save takes an exclusive lock beside the
//   target (`<target>.lock`, made when missing and replaced when it is not a usable regular file),
//   reads what is there now and lets the caller merge it with its own changes (the merge hook).
// Nothing here throws.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/StoreFile.h"

namespace eng {

class KeptFile {
public:
    explicit KeptFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& Name() const { return file_; }
    // Where the name finally points through its links (the name itself when it is none); empty,
    // with the reason, for a loop of links or a link that cannot be read.
    std::filesystem::path Target(std::string& failure) const;

    // Reads the whole file (at most `limit` + 1 bytes), through links, without blocking.
    storefile::Read Read(std::size_t limit, std::string& text, std::string& failure) const;

    // Gets the file's text as it is now (nullopt when there is no file yet) and returns the text
    // to write, or nullopt when nothing needs writing.
    using Merge = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;
    enum class Saved {
        Written,    // the merged text is in the file
        Unchanged,  // the merge had nothing to write
        Busy,       // another process held the lock for longer than the wait: nothing written
        Failed,     // refused or failed (`failure` says why): nothing written, the old file whole
    };
    // Under the lock (waiting at most `waitSeconds` for another holder): reads the current text,
    // merges and replaces the file. A current file that cannot be read, or is not a regular file,
    // fails the save: what is there may be whole, so it is not written over.
    Saved Save(const Merge& merge, double waitSeconds, std::string& failure);
    // Replaces the file with `text` under the lock, whatever it holds now.
    Saved Save(const std::string& text, double waitSeconds, std::string& failure);

    // Appends `text` (whole lines) to the end of the file, making it when missing; no lock (each
    // write is one append). Refused for anything but a regular file.
    bool Append(std::string_view text, std::string& failure) const;

    // Removes temporaries left by killed writers, when the lock can be had within `waitSeconds`.
    void Tidy(double waitSeconds);

    static constexpr std::size_t kMaxBytes = 1024 * 1024;

private:
    std::filesystem::path file_;
    bool tidied_ = false;
};

}  // namespace eng
