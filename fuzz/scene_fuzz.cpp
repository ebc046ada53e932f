// The fuzz input is a scene file; it is built, with the real piece templates it may name, into a
// scratch world with the game's types. A DataError is the expected answer to a bad file.
#include <cstddef>
#include <cstdint>

#include "fuzz/SceneCheck.h"
#include "fuzz/ScratchAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchAssets assets;
    fuzz::CheckScene(assets.root(), assets.Write("scenes/Fuzz.json", data, size));
    return 0;
}
