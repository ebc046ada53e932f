#include "game/rotation/RotationTables.h"

#include <memory>

namespace game {

void RotationTables::Load(eng::World& world) {
    if (world.Service<RotationTables>()) return;
    auto tables = std::make_unique<RotationTables>();
    const std::filesystem::path folder = world.assets().root() / "rotation";
    try {
        tables->main_ = rotation::LoadRotationTableFile(folder / "block.json");
        tables->reduced_ = rotation::LoadRotationTableFile(folder / "block1.json");
    } catch (const rotation::TableError& e) {
        throw eng::DataError(e.what());
    }
    world.AddService(std::move(tables));
}

const rotation::RotationTable& RotationTables::Main(const eng::World& world) {
    static const rotation::RotationTable empty;
    const auto* tables = world.Service<RotationTables>();
    return tables ? tables->main_ : empty;
}

const rotation::RotationTable& RotationTables::Reduced(const eng::World& world) {
    static const rotation::RotationTable empty;
    const auto* tables = world.Service<RotationTables>();
    return tables ? tables->reduced_ : empty;
}

}  // namespace game
