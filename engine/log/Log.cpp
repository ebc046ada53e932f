/*
 * Keeps the newest lines up to a capacity. Overflow is first only counted in dropped_, and the old
 * lines at the front are erased later in one go, before anyone reads them.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <iostream>
#include <iterator>

namespace eng {

void Log::Write(std::string line) {
    if (echo_) std::cerr << "[log] " << line << '\n';
    lines_.push_back(std::move(line));
    const std::size_t kept = lines_.size() - dropped_;
    if (kept > capacity_) dropped_ += kept - capacity_;
    // Erasing in batches avoids shifting the whole vector on each write: at capacity 100 it
    // happens once per 100 dropped lines, and the floor of 64 serves small capacities.
    if (dropped_ >= std::max<std::size_t>(capacity_, 64)) Compact();
}

const std::vector<std::string>& Log::Lines() const {
    Compact();
    return lines_;
}

void Log::Clear() {
    lines_.clear();
    dropped_ = 0;
}

void Log::SetCapacity(std::size_t maxLines) {
    capacity_ = maxLines;
    const std::size_t kept = lines_.size() - dropped_;
    if (kept > capacity_) dropped_ += kept - capacity_;
    Compact();
}

void Log::Compact() const {
    if (dropped_ == 0) return;
    lines_.erase(lines_.begin(), std::next(lines_.begin(), static_cast<std::ptrdiff_t>(dropped_)));
    dropped_ = 0;
}

}  // namespace eng
