#pragma once
// The one random engine of the game. Replays feed it the recorded seed and must
// see the same numbers on every platform and standard library, so both the
// generator (xoshiro128**, seeded through splitmix64) and the mapping to ranges
// are our own code.
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1);
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    // Uniform over [min, max); returns min when max <= min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform over [min, max]; returns min when max < min. The full int range works.
    int RangeInclusive(int minInclusive, int maxInclusive);
    // Uniform over [0, 1) in steps of 2^-24, so every value is exact in a float.
    float Value();

private:
    // Uniform over [0, span) for span in [1, 2^32].
    std::uint32_t Below(std::uint64_t span);

    std::uint32_t state_[4] = {};
};

}  // namespace eng
