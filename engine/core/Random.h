#pragma once
// The one random engine of the game. Replays feed it the recorded seed and must
// see the same numbers on every platform and standard library, so both the
// generator (xoshiro128**, seeded through splitmix64) and the mapping to ranges
// are our own code.
#include <array>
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

    // The generator's whole state, so that a run can go on from a point later in another
    // process (a game brought back after the program ended) and draw the same numbers.
    using State = std::array<std::uint32_t, 4>;
    State Save() const { return {state_[0], state_[1], state_[2], state_[3]}; }
    // An all-zero state is refused (it would only ever give zeros): false, nothing changed.
    bool Restore(const State& state);

private:
    // Uniform over [0, span) for span in [1, 2^32].
    std::uint32_t Below(std::uint64_t span);

    std::uint32_t state_[4] = {};
};

}  // namespace eng
