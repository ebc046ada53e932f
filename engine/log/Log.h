#pragma once
// The engine's log: every line is kept in memory so a state dump can carry it,
// and optionally echoed to stderr while developing.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

class Log {
public:
    void Write(std::string line);
    const std::vector<std::string>& Lines() const;
    void Clear();
    void SetEcho(bool on) { echo_ = on; }
    // Oldest lines go first once the log is full; 0 keeps nothing.
    void SetCapacity(std::size_t maxLines);

private:
    void Compact() const;

    // Lines before `dropped_` are already gone as far as callers can tell; they are
    // erased in batches so a full log does not shift the whole vector on every write.
    mutable std::vector<std::string> lines_;
    mutable std::size_t dropped_ = 0;
    std::size_t capacity_ = 100000;
    bool echo_ = false;
};

}  // namespace eng
