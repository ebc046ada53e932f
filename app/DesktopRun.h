#pragma once
#include "app/CommandLine.h"

namespace app {
// Runs the game in a window until the player closes it; returns the process exit status (0, or
// 2 after one line on standard error for a bad data file, a bad option or a window that cannot
// be opened).
int RunDesktop(const headless::Options& options, const char* argv0);
}  // namespace app
