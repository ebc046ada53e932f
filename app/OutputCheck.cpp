#include "app/OutputCheck.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/analytics/Analytics.h"
#include "engine/input/PlayerInputMap.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// One file under two names: the same inode when both are there (links, "./a" and "a"), the same
// absolute path, with its links resolved, when one is not made yet.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    std::error_code ea, eb;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea), pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

}  // namespace

std::string OutputClash(const headless::Options& options) {
    const std::vector<std::pair<const char*, std::string>> outputs = {
        {"--dump", options.dumpFile},       {"--trace", options.traceFile},        {"--record", options.recordFile},
        {"--screenshot", options.screenshotFile}, {"--frame-log", options.frameLogFile},
    };
    std::vector<std::pair<std::string, std::string>> inputs;
    if (!options.inputFile.empty() && options.inputFile != "-") inputs.emplace_back("--input", options.inputFile);
    if (!options.storeDir.empty())
        for (const char* name : {"store.txt", eng::kPlayerInputMapName, eng::Analytics::kFileName})
            inputs.emplace_back("the store's " + std::string(name), (fs::path(options.storeDir) / name).string());

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, file] = outputs[i];
        if (file.empty()) continue;
        for (const auto& [what, input] : inputs)
            if (file != "-" && SameFile(file, input))
                return std::string(option) + " " + file + " names " + what + " (" + input + "): it would be written over";
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const auto& [other, otherFile] = outputs[j];
            if (otherFile.empty()) continue;
            if (file == otherFile || (file != "-" && otherFile != "-" && SameFile(file, otherFile)))
                return std::string(option) + " and " + other + " name one file (" + file + "): each would garble the other";
        }
    }
    return {};
}

}  // namespace app
