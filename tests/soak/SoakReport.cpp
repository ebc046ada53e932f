/*
 * Turns a finished soak run into text from which it can be repeated. The failure report joins two
 * command lines, one feeding the recorded events to the game and one rerunning the random player
 * from its seed, and ends with the script itself. Everything is built from the arguments; no file
 * is written here.
 */
#include "tests/soak/SoakReport.h"

#include <sstream>

namespace soak {

std::string ReplayScript(const SoakResult& result) {
    std::ostringstream out;
    out << "# cellfall soak, seed " << result.seed << ", " << result.frames << " frames\n";
    if (result.failed()) out << "# " << result.failure << '\n';
    out << headless::FormatInputScript(result.events);
    // Listed as comment lines, since these actions were applied directly to the world and have no
    // event to replay.
    if (!result.exact()) {
        out << "# Not in this script (no script line can say it), so this replay differs from the soak:\n";
        for (const std::string& what : result.unscripted) out << "#   " << what << '\n';
    }
    return out.str();
}

std::string ReplayCommand(const SoakResult& result, const std::string& scriptFile, const std::string& assetsDir) {
    // Scene and seed match SessionOptions, and the frame count is what actually ran, not the cap.
    std::string cmd = "cellfall --headless --scene Game --seed " + std::to_string(result.seed) + " --input " + scriptFile +
                      " --frames " + std::to_string(result.frames) + " --dump -";
    if (!assetsDir.empty()) cmd += " --assets " + assetsDir;
    return cmd;
}

std::string FailureReport(const SoakResult& result, const SoakOptions& options, const std::string& scriptFile,
                          const std::string& assetsDirForCommand) {
    std::ostringstream out;
    out << "soak: seed " << result.seed << " failed: " << result.failure << '\n';
    out << "replay the script:   " << ReplayCommand(result, scriptFile, assetsDirForCommand) << '\n';
    if (!result.exact())
        out << "  (the script leaves out " << result.unscripted.size()
            << " actions on elements it cannot name; the soak program replays them all)\n";
    // The player plans afresh here, so the limits and scriptableOnly must match the original
    // options; scriptableOnly changes which actions it takes.
    out << "replay the soak:     cellfall_soak --games 1 --first-seed " << result.seed << " --max-frames " << options.maxFrames
        << " --tail-frames " << options.tailFrames << (options.scriptableOnly ? " --scriptable-only" : "")
        << (assetsDirForCommand.empty() ? "" : " --assets " + assetsDirForCommand) << '\n';
    out << "script (" << scriptFile << "):\n" << ReplayScript(result);
    return out.str();
}

}  // namespace soak
