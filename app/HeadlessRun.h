#pragma once
#include "platform/headless/CommandLine.h"

namespace app {
// Runs the game without a window; returns the process exit status (0, or 2 after one line on
// standard error for a bad script line or data file).
int RunHeadless(const headless::Options& options, const char* argv0);
}  // namespace app
