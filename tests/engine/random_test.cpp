/*
 * Checks a seeded generator, from its raw 32-bit draws to its int ranges and unit floats. The
 * seeds are fixed, so the statistical tests give the same result on every run and do not fail now
 * and then by chance. Draws advance the generator, so a test that wants the same numbers again
 * reseeds it or starts another one with the same seed.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Takes the generator by reference: two calls in a row give successive stretches of one sequence.
std::vector<std::uint32_t> Draw(eng::Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextU32());
    return out;
}

TEST(Random, SeedOneGivesRecordedSequence) {
    // Recorded replays depend on these; a change here breaks every saved replay.
    eng::Random r;
    const std::vector<std::uint32_t> expected = {0x650941ba, 0x54d30301, 0x25d2f321,
                                                 0x3fabdca9, 0x2ab8e0a6, 0xf9890067};
    EXPECT_EQ(Draw(r, 6), expected);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    eng::Random a(12345), b(12345), c(12346);
    const auto first = Draw(a, 50);
    EXPECT_EQ(first, Draw(b, 50));
    EXPECT_NE(first, Draw(c, 50));
    a.Seed(12345);
    EXPECT_EQ(first, Draw(a, 50));

    // Seed 0 must not leave the generator stuck at zero.
    eng::Random zero(0);
    const auto z = Draw(zero, 4);
    EXPECT_NE(z, std::vector<std::uint32_t>(4, 0));
}

TEST(Random, RangesStayInsideAndHitBothEnds) {
    struct Case { int lo, hi; bool inclusive; };
    const Case cases[] = {
        {0, 2, false}, {-3, 4, false}, {10, 17, false}, {0, 1, true}, {-5, 5, true}, {INT_MAX - 3, INT_MAX, true},
        {INT_MIN, INT_MIN + 3, false},
    };
    eng::Random r(7);
    for (const Case& c : cases) {
        // Turns both kinds of range into a last value. Only the inclusive kind can reach INT_MAX,
        // since an exclusive end would have to be INT_MAX + 1.
        const int last = c.inclusive ? c.hi : c.hi - 1;
        bool sawLo = false, sawLast = false;
        for (int i = 0; i < 2000; ++i) {
            const int v = c.inclusive ? r.RangeInclusive(c.lo, c.hi) : r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LE(v, last) << c.lo << ".." << c.hi;
            sawLo |= v == c.lo;
            sawLast |= v == last;
        }
        EXPECT_TRUE(sawLo && sawLast) << c.lo << ".." << c.hi << (c.inclusive ? " inclusive" : "");
    }
}

TEST(Random, FullIntRangeReachesBothSigns) {
    eng::Random r(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // This range has 2^32 values, a count that wraps to 0 in 32 bits.
        const int v = r.RangeInclusive(INT_MIN, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
        const int w = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(w, INT_MAX);
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, DegenerateRangesReturnMin) {
    eng::Random r(9);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, -2), 5);
    EXPECT_EQ(r.RangeInclusive(5, 5), 5);
    EXPECT_EQ(r.RangeInclusive(5, 4), 5);
    EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, LargeSpanIsNotBiasedTowardLowValues) {
    // With a plain modulo, 2^32 mod 1.5*2^30 = 2^30, so the lowest 2^30 values
    // would come up 3/4 of the time instead of 2/3.
    eng::Random r(11);
    const int span = 3 << 29;  // 1.5 * 2^30
    const int n = 30000;
    int low = 0;
    for (int i = 0; i < n; ++i)
        if (r.Range(0, span) < (1 << 30)) ++low;
    const double share = static_cast<double>(low) / n;
    // Chance alone moves the share by about 0.003, so 0.015 leaves room for it while the biased
    // 0.75 lies far outside.
    EXPECT_NEAR(share, 2.0 / 3.0, 0.015);
}

TEST(Random, SmallRangeIsEvenlySpread) {
    eng::Random r(5);
    std::array<int, 7> counts{};
    const int n = 70000;
    for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(r.Range(0, 7))];
    // Each value is due 10000 times with a spread of about 93, so 400 is over four times that.
    for (int c : counts) EXPECT_NEAR(c, n / 7, 400);
}

TEST(Random, ValueIsInUnitIntervalOnA24BitGrid) {
    eng::Random r(2);
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Multiplying by 2^24 is exact in float, so the result is whole only if v is a multiple of
        // 2^-24.
        const float scaled = v * 16777216.0f;
        ASSERT_EQ(scaled, static_cast<float>(static_cast<std::uint32_t>(scaled)));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

}  // namespace
