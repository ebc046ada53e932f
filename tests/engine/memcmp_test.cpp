// memcmp as the game's string compares use it: the browser build brings its own (eight bytes at
// a time), which must order bytes as unsigned and find the first difference wherever it lies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The first differing byte, as unsigned, decides; none: equal.
int Expected(const std::string& a, const std::string& b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return 0;
}

TEST(Memcmp, FindsTheFirstDifferenceAtEveryPlaceAndOrdersBytesAsUnsigned) {
    const std::string base = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t n = 0; n <= base.size(); ++n) {
        EXPECT_EQ(std::memcmp(base.data(), base.data() + 0, n), 0) << n;
        for (std::size_t at = 0; at < n; ++at) {
            for (const char other : {'\x01', '\xff', '`'}) {
                std::string changed = base;
                changed[at] = other;
                EXPECT_EQ(Sign(std::memcmp(base.data(), changed.data(), n)), Expected(base, changed, n)) << n << " " << at;
                EXPECT_EQ(Sign(std::memcmp(changed.data(), base.data(), n)), Expected(changed, base, n)) << n << " " << at;
            }
        }
    }
    // Unaligned starts: the same bytes from other offsets.
    const std::string twice = "x" + base + base;
    EXPECT_EQ(std::memcmp(twice.data() + 1, twice.data() + 1 + base.size(), base.size()), 0);
    EXPECT_LT(std::memcmp(twice.data() + 1, twice.data() + 2, 20), 0);
}

}  // namespace
