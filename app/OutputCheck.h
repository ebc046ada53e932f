#pragma once
// The files a run writes (--dump, --trace, --record, --screenshot, --frame-log) must not be a file
// it reads (the --input script, the store and the player's files in --store) nor one another:
// a dump over its own script destroys it, a trace and a dump in one file garble both. Checked
// before anything runs.
#include <string>

#include "app/CommandLine.h"

namespace app {

// Empty, or the run's one error line (without the program's name).
std::string OutputClash(const headless::Options& options);

}  // namespace app
