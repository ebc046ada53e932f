#pragma once
// Seconds on the monotonic clock, for the start-up timers.
#include <ctime>

namespace bench {

inline double Seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench
