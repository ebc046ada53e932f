#pragma once
// What a failing soak seed prints: the broken invariant, the seed, the input script that replays
// it and the command lines that run that replay.
#include <string>

#include "tests/soak/SoakPlayer.h"

namespace soak {

// The recorded events as an input script, headed by comments that name the seed and the failure.
// Whatever the player did that no script line can say follows as comments at the end.
std::string ReplayScript(const SoakResult& result);

// `cellfall --headless --scene Game --seed S --input FILE --frames N --dump -`, with `--assets DIR`
// when the soak played from a data folder of its own choosing (empty: the program's own).
std::string ReplayCommand(const SoakResult& result, const std::string& scriptFile, const std::string& assetsDir);

// The whole account: failure, seed, both replay commands (the script and the soak program), the script.
std::string FailureReport(const SoakResult& result, const SoakOptions& options, const std::string& scriptFile,
                          const std::string& assetsDirForCommand);

}  // namespace soak
