// The fuzz input is one piece template file, loaded by a fixed scene next to a real template, so
// the fuzzed file can reference that template's id the way pieces in the game scene do.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/SceneCheck.h"
#include "fuzz/ScratchAssets.h"

namespace {

constexpr std::string_view kScene = R"({"templates": ["pieces/EmptyCell.json", "fuzz/Piece.json"]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchAssets assets;
    static const auto scene =
        assets.Write("scenes/Template.json", reinterpret_cast<const std::uint8_t*>(kScene.data()), kScene.size());
    assets.Write("fuzz/Piece.json", data, size);
    fuzz::CheckScene(assets.root(), scene);
    return 0;
}
