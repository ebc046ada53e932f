#pragma once
// A game of chance deals new pieces at every start: the window and the page seed the game's
// random engine from the system's random source unless the command line names a seed. The
// headless runner keeps its fixed default, so scripts and dumps stay the same run after run.
#include <cstdint>

#include "app/CommandLine.h"

namespace app {

// 64 bits from the system's random source (getrandom on Linux, crypto.getRandomValues in a page).
std::uint64_t SystemSeed();

// Picks the seed of a player's start: the one asked for (--seed), else a new one.
void ChooseSeedForPlayer(headless::Options& options);

}  // namespace app
