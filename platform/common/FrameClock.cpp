/*
 * Paces frames: WaitTime tells how long is left until the next due time, and Tick moves that time
 * on and returns the frame's step.
 */
#include "platform/common/FrameClock.h"

#include <algorithm>

namespace common {

double FrameClock::WaitTime(double now) const {
    if (!started_) return 0;
    return std::max(0.0, next_ - now);
}

double FrameClock::Tick(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        next_ = now + period_;
        return period_;
    }
    const double elapsed = now - last_;
    last_ = now;
    // With a period of 10 and next_ at 100, a tick at 104 sets 110, keeping the rhythm; one at 110
    // starts afresh with 120.
    if (now >= next_ + period_) {
        next_ = now + period_;
        return std::clamp(elapsed, period_, longestFrame_);
    }
    next_ += period_;
    return period_;
}

void FrameClock::Restart(double now) {
    started_ = true;
    last_ = now;
    next_ = now + period_;
}

}  // namespace common
