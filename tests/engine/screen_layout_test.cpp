#include "engine/ui/ScreenLayout.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "support/ScratchWorld.h"

namespace {
using namespace eng;

// A camera, an on-screen element and a piece of the game's world; the landscape block moves the
// first two.
constexpr const char* kScene = R"({
  "entities": [
    {"name": "Main Camera", "position": [7.5, 10, -10], "components": [{"type": "Camera", "pixelsPerUnit": 60}]},
    {"name": "Slot", "position": [13, 16.5, 0]},
    {"name": "Canvas", "children": [
      {"name": "Box", "position": [870, 1350], "scale": 1, "components": [{"type": "UiRect", "size": [380, 540]}]}]}
  ],
  "landscape": {"canvas": [1920, 1080], "objects": [
    {"object": "@Main Camera", "position": [4.5, 13, -10], "pixelsPerUnit": 38},
    {"object": "@Box", "position": [1283, 673], "size": [240, 342], "scale": 0.5}]}
})";

struct ScreenLayoutTest : ::testing::Test {
    // Declared before scratch, which is built from it, so that it is destroyed after it.
    TypeRegistry types;
    std::unique_ptr<testsupport::ScratchWorld> scratch;
    World* world = nullptr;

    void SetUp() override {
        RegisterEngineTypes(types);
        scratch = std::make_unique<testsupport::ScratchWorld>(types, "cf_layout_");
        world = scratch->world.get();
    }
    // Writes the text as scene S and loads it at once. Each call overwrites the same file, and the
    // scene before it is replaced.
    void Load(const std::string& text) {
        scratch->WriteFile("scenes/S.json", text);
        world->LoadSceneNow("S");
    }
    // The name must exist in the loaded scene: the pointer found is dereferenced.
    Entity& Named(const char* name) { return *world->FindByName(name); }
    // Where the camera shows the slot on the canvas. In portrait, 5.5 units right of the camera
    // times 60, plus half of 1080, is 870; 6.5 units up times 60, plus half of 1920, is 1350.
    Vec2 SlotOnCanvas() {
        return Named("Main Camera").GetComponent<Camera>()->WorldToCanvas(Named("Slot").Position());
    }
};

TEST_F(ScreenLayoutTest, TheScreensShapePicksTheLayoutAndSwitchingBackRestoresThePortraitOne) {
    world->layout().SetScreen(1280, 720);
    Load(kScene);
    EXPECT_EQ(world->layout().shown(), Orientation::Landscape);
    EXPECT_EQ(world->layout().Canvas(), (Vec2{1920, 1080}));
    Entity& box = Named("Box");
    EXPECT_EQ(box.localPosition(), (Vec3{1283, 673, 0}));
    EXPECT_EQ(box.GetComponent<UiRect>()->size, (Vec2{240, 342}));
    EXPECT_EQ(box.localScale(), 0.5f);
    // The world's slot is where it was; the camera shows it where the landscape box stands.
    EXPECT_EQ(Named("Slot").Position(), (Vec3{13, 16.5f, 0}));
    EXPECT_NEAR(SlotOnCanvas().x, 1283, 1e-3);
    EXPECT_NEAR(SlotOnCanvas().y, 673, 1e-3);

    const int changes = world->layout().changes();
    world->layout().SetScreen(1920, 1080);  // the same shape: nothing to do
    EXPECT_EQ(world->layout().changes(), changes);

    // Square and tall screens are portrait, exactly as the scene file has it; a square one grows
    // the canvas sideways, the box and the world's slot staying together in its middle.
    for (const auto& [w, h, grown] : {std::tuple{1000, 1000, 840.0f}, std::tuple{720, 1280, 0.0f}}) {
        world->layout().SetScreen(w, h);
        EXPECT_EQ(world->layout().shown(), Orientation::Portrait) << w << "x" << h;
        EXPECT_EQ(world->layout().Canvas(), (Vec2{1080 + grown, 1920}));
        EXPECT_EQ(box.localPosition(), (Vec3{870 + grown / 2, 1350, 0}));
        EXPECT_EQ(box.GetComponent<UiRect>()->size, (Vec2{380, 540}));
        EXPECT_EQ(box.localScale(), 1.0f);
        EXPECT_EQ(Named("Main Camera").GetComponent<Camera>()->pixelsPerUnit, 60);
        EXPECT_NEAR(SlotOnCanvas().x, 870 + grown / 2, 1e-3);
        EXPECT_NEAR(SlotOnCanvas().y, 1350, 1e-3);
    }
    EXPECT_EQ(world->layout().changes(), changes + 1);
    world->layout().SetScreen(1280, 720);
    EXPECT_EQ(box.localPosition(), (Vec3{1283, 673, 0}));
}

TEST_F(ScreenLayoutTest, ASceneWithoutALandscapeLayoutStaysPortraitOnAWideScreen) {
    world->layout().SetScreen(1280, 720);
    Load(R"({"entities": [{"name": "Box", "position": [1, 2], "components": [{"type": "UiRect"}]}]})");
    EXPECT_EQ(world->layout().asked(), Orientation::Landscape);
    EXPECT_EQ(world->layout().shown(), Orientation::Portrait);
    // The portrait canvas grows sideways to the wide screen's shape, the box in its middle.
    EXPECT_EQ(world->layout().Canvas(), (Vec2{3413, 1920}));
    EXPECT_EQ(Named("Box").localPosition(), (Vec3{1 + (3413 - 1080) / 2.0f, 2, 0}));
    // The next scene with one shows it at once.
    Load(kScene);
    EXPECT_EQ(world->layout().shown(), Orientation::Landscape);
    EXPECT_EQ(Named("Box").localPosition(), (Vec3{1283, 673, 0}));
}

TEST_F(ScreenLayoutTest, TheBannersRoomIsTheLandscapeLayoutsWhileItShows) {
    std::string scene = kScene;
    scene.replace(scene.rfind("]}"), 2, R"(], "bannerArea": {"position": [560, 140], "size": [340, 280]}})");
    Load(scene);
    EXPECT_FALSE(world->layout().BannerArea()) << "portrait: the banner's own place";
    world->layout().SetScreen(1280, 720);
    const std::optional<CanvasArea> room = world->layout().BannerArea();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->centre, (Vec2{560, 140}));
    EXPECT_EQ(room->size, (Vec2{340, 280}));
    Load(kScene);
    EXPECT_FALSE(world->layout().BannerArea()) << "a layout without one";
}

// No screen is set, so the layout is portrait, and each fault must still be found on loading
// rather than on the first turn to landscape.
TEST_F(ScreenLayoutTest, BadLandscapeBlocksNameTheFileAndThePlace) {
    const std::string entities = R"("entities": [{"name": "Main Camera", "components": [{"type": "Camera"}]},
                                                {"name": "Box", "components": [{"type": "UiRect"}]}])";
    struct Case {
        const char* block;
        const char* message;
    } cases[] = {
        {R"([1920, 1080])", "S.json: landscape: expected {\"canvas\""},
        {R"({"objects": []})", "S.json: landscape: needs a \"canvas\" size"},
        {R"({"canvas": [1080, 1920]})", "landscape.canvas: a landscape canvas is wider than tall"},
        {R"({"canvas": [0, 0]})", "landscape.canvas: each side must be from 1 to 16384"},
        {R"({"canvas": [1920, 1080], "zoom": 2})", "landscape: unknown key 'zoom'"},
        {R"({"canvas": [1920, 1080], "objects": {}})", "landscape.objects: expected a list"},
        {R"({"canvas": [1920, 1080], "objects": [{"position": [1, 2]}]})", "objects[0]: needs an \"object\" reference"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Nobody"}]})", "objects[0].object:"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Box", "colour": 1}]})", "objects[0]: unknown key 'colour'"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Box", "position": "left"}]})", "objects[0].position:"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Main Camera", "size": [1, 1]}]})", "objects[0].size: the object has no UiRect"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Box", "pixelsPerUnit": 40}]})", "objects[0].pixelsPerUnit: the object has no Camera"},
        {R"({"canvas": [1920, 1080], "objects": [{"object": "@Main Camera", "pixelsPerUnit": 0}]})", "objects[0].pixelsPerUnit: must be above 0"},
        {R"({"canvas": [1920, 1080], "touchOnly": "@Box"})", "landscape.touchOnly: expected a list"},
        {R"({"canvas": [1920, 1080], "touchOnly": [3]})", "landscape.touchOnly[0]: expected a \"@name\" reference"},
        {R"({"canvas": [1920, 1080], "touchOnly": ["@Nobody"]})", "landscape.touchOnly[0]:"},
        {R"({"canvas": [1920, 1080], "landscapeOnly": ["@Nobody"]})", "landscape.landscapeOnly[0]:"},
        {R"({"canvas": [1920, 1080], "bannerArea": [560, 140]})", "landscape.bannerArea: expected {\"position\""},
        {R"({"canvas": [1920, 1080], "bannerArea": {"position": [560, 140], "size": [0, 280]}})", "bannerArea.size: each side must be above 0"},
        {R"({"canvas": [1920, 1080], "bannerArea": {"position": [100, 140], "size": [340, 280]}})", "bannerArea: the area reaches past the canvas"},
        {R"({"canvas": [1920, 1080], "bannerArea": {"position": [560, 140], "size": [340, 280], "edge": "bottom"}})", "bannerArea: unknown key 'edge'"},
    };
    for (const auto& c : cases) {
        try {
            // The same world takes every row, each but the first after a failed load.
            Load("{" + entities + R"(, "landscape": )" + c.block + "}");
            ADD_FAILURE() << "no error for " << c.block;
        } catch (const DataError& e) {
            // The message is looked for as a part, so the rows need not repeat the whole path in
            // front.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(world->FindByName("Box"), nullptr) << c.block;  // nothing half-built stays behind
    }
}

}  // namespace
