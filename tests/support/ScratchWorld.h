#pragma once
// A world of its own for an engine test, reading scenes and assets from a fresh temporary folder
// that goes away with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace testsupport {

struct ScratchWorld {
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;

    // `prefix` names the folder, with the process and the running test.
    ScratchWorld(const eng::TypeRegistry& types, const std::string& prefix) {
        dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        world = std::make_unique<eng::World>(types);
        world->SetSceneFolder(dir / "scenes");
        world->assets().SetRoot(dir);
    }
    ~ScratchWorld() {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    ScratchWorld(const ScratchWorld&) = delete;
    ScratchWorld& operator=(const ScratchWorld&) = delete;

    void WriteFile(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
};

}  // namespace testsupport
