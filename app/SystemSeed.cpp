#include "app/SystemSeed.h"

#include <random>

namespace app {

std::uint64_t SystemSeed() {
    std::random_device source;
    const std::uint64_t high = source();
    return (high << 32) ^ source();
}

void ChooseSeedForPlayer(headless::Options& options) {
    if (!options.seedGiven) options.seed = SystemSeed();
}

}  // namespace app
