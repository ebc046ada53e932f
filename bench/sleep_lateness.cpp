// How late this machine wakes a bare sleeper at 60 Hz due times: the same schedule as the game's
// frames, nothing else done, so the window's frame lateness can be told apart from the machine's
// own (a busy scheduler, other processes):
//   cellfall_sleep_lateness [--seconds N]
// Prints "sleep: W wakes, late worst X ms, p99 Y ms, median Z ms, K over 2 ms".
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "MonotonicClock.h"

int main(int argc, char** argv) {
    int seconds = 20;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) {
        const std::string_view v = argv[2];
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
        if (ec != std::errc() || p != v.data() + v.size() || seconds < 1 || seconds > 3600) {
            std::fprintf(stderr, "cellfall_sleep_lateness: --seconds: expected 1 to 3600, got '%s'\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: cellfall_sleep_lateness [--seconds N]\n");
        return 2;
    }
    constexpr double kPeriod = 1.0 / 60;
    const long wakes = static_cast<long>(seconds * 60);
    std::vector<double> late;
    late.reserve(static_cast<std::size_t>(wakes));
    const double start = bench::Seconds();
    for (long i = 1; i <= wakes; ++i) {
        const double due = start + static_cast<double>(i) * kPeriod;
        for (double left = due - bench::Seconds(); left > 0; left = due - bench::Seconds()) {
            timespec t{static_cast<time_t>(left), static_cast<long>((left - static_cast<double>(static_cast<time_t>(left))) * 1e9)};
            nanosleep(&t, nullptr);
        }
        late.push_back((bench::Seconds() - due) * 1000);
    }
    std::sort(late.begin(), late.end());
    const auto at = [&late](double p) { return late[static_cast<std::size_t>(p * static_cast<double>(late.size() - 1))]; };
    const long over = static_cast<long>(late.end() - std::upper_bound(late.begin(), late.end(), 2.0));
    std::printf("sleep: %zu wakes, late worst %.3f ms, p99 %.3f ms, median %.3f ms, %ld over 2 ms\n", late.size(),
                late.back(), at(0.99), at(0.5), over);
    return 0;
}
