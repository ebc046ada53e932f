#pragma once
// A throw-away assets folder for the loader targets: the real piece templates, sprites, sounds and
// rotation tables are linked in, so fuzzed scenes can reference them, and the fuzzed file itself is
// written into the folder before every run. One folder per process, removed when the process ends.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

class ScratchAssets {
public:
    ScratchAssets();
    ~ScratchAssets();
    ScratchAssets(const ScratchAssets&) = delete;
    ScratchAssets& operator=(const ScratchAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Writes the bytes to `relative` under the root, replacing what was there.
    std::filesystem::path Write(const std::string& relative, const std::uint8_t* data, std::size_t size) const;

    // The real assets folder: $CELLFALL_FUZZ_ASSETS, else the source tree's.
    static std::filesystem::path RealAssets();

private:
    std::filesystem::path root_;
};

}  // namespace fuzz
