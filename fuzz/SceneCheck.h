#pragma once
// What the scene and template targets share: read a scene file and build it into a scratch world
// with the game's types, the way start-up checks every scene before the first one runs.
#include <filesystem>

namespace fuzz {

// A bad file must end in eng::DataError, which is swallowed here; anything else escapes and is a
// finding (a crash, a leak or undefined behaviour is one anyway).
void CheckScene(const std::filesystem::path& assets, const std::filesystem::path& sceneFile);

}  // namespace fuzz
