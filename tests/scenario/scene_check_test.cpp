// The check of every scene file: at start-up it stops MakeHost; left for later (the page does so,
// to show its first picture sooner) the first scene still loads and the check, when it runs,
// stops the run with the same one clear message naming the bad file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameHost.h"
#include "engine/core/TypeRegistry.h"
#include "support/UniqueSuffix.h"

namespace {

namespace fs = std::filesystem;

class SceneCheck : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("cellfall-scene-check-" + test::UniqueSuffix());
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(CELLFALL_ASSETS, root_ / "assets", fs::copy_options::recursive);
        // The game scene cut in half: no longer JSON.
        const fs::path game = root_ / "assets" / "scenes" / "Game.json";
        std::string text;
        {
            std::ifstream in(game);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(game, std::ios::trunc) << text.substr(0, text.size() / 2);
        options_.assetsDir = (root_ / "assets").string();
        options_.storeDir = (root_ / "store").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    headless::Options options_;
};

TEST_F(SceneCheck, ABadSceneStopsStartUpOrTheLaterCheckWithTheSameMessage) {
    std::string atStart;
    try {
        app::MakeHost(options_, "cellfall", {});
        ADD_FAILURE() << "a bad Game.json passed the start-up check";
    } catch (const eng::DataError& e) {
        atStart = e.what();
    }
    EXPECT_NE(atStart.find("Game.json"), std::string::npos) << atStart;

    auto host = app::MakeHost(options_, "cellfall", {}, app::SceneCheck::Later);
    app::LoadFirstScene(*host, options_);
    EXPECT_EQ(host->world->SceneName(), "Menu");
    try {
        app::CheckAllScenes(*host);
        ADD_FAILURE() << "a bad Game.json passed the later check";
    } catch (const eng::DataError& e) {
        EXPECT_EQ(std::string(e.what()), atStart);
    }
}

}  // namespace
