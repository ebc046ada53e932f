#include "engine/core/Random.h"

namespace eng {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    // Each SplitMix64 call advances x by reference, so a and b differ although they come from one
    // seed.
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state would only ever produce zeros.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

bool Random::Restore(const State& state) {
    if ((state[0] | state[1] | state[2] | state[3]) == 0) return false;
    for (int i = 0; i < 4; ++i) state_[i] = state[i];
    return true;
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

std::uint32_t Random::Below(std::uint64_t span) {
    // A span of 2^32 does not fit in 32 bits, but a raw draw already covers it evenly.
    if (span > 0xFFFFFFFFull) return NextU32();
    const auto s = static_cast<std::uint32_t>(span);
    // Draws below `threshold` would make the low results more likely than the
    // rest (2^32 is rarely a multiple of span), so they are drawn again.
    const std::uint32_t threshold = (0u - s) % s;
    // For s = 6 the threshold is 2^32 mod 6 = 4: draws 0 to 3 are repeated, and the other
    // 4294967292 split evenly over six results.
    for (;;) {
        const std::uint32_t r = NextU32();
        if (r >= threshold) return r % s;
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

int Random::RangeInclusive(int minInclusive, int maxInclusive) {
    if (maxInclusive < minInclusive) return minInclusive;
    // Subtracting in 64 bits avoids int overflow: INT_MIN to INT_MAX gives 4294967295, plus one is
    // 2^32.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
    // The top 24 bits fit a float exactly; the largest result is 16777215/16777216, still below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace eng
