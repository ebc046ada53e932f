// The window backends' picture of a scene: what is drawn, in which order, where, and when the
// picture counts as changed.
#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "platform/common/DrawList.h"
#include "platform/common/ParticleBurst.h"
#include "platform/common/TextLayout.h"

namespace {

using namespace eng;
using common::DrawItem;
using common::DrawKind;

// Gives each test its own world and helpers that add one entity with its component and return one
// of them for further changes. types is declared before world, so the registry is destroyed after
// the world built on it.
struct DrawListTest : ::testing::Test {
    TypeRegistry types;
    std::unique_ptr<World> world;
    SpriteAsset cell{"cell", "/nowhere/cell.png", 128, 128};
    SpriteAsset tall{"tall", "/nowhere/tall.png", 100, 200};

    void SetUp() override {
        RegisterEngineTypes(types);
        world = std::make_unique<World>(types);
        world->store().OpenInMemory();
    }

    // at ends up in the middle of the canvas and ppu is the number of canvas units to one world
    // unit, so by default a step of 1 in the world is 64 on the canvas.
    Camera& AddCamera(Vec3 at = {4.5f, 10.5f, -10}, float ppu = 64) {
        Entity* e = world->CreateEntity("Main Camera");
        e->SetPosition(at);
        auto* cam = world->AddComponent<Camera>(*e);
        cam->pixelsPerUnit = ppu;
        return *cam;
    }

    // A null sprite means the 128 by 128 cell, so a test that wants a renderer without a picture
    // has to clear s.sprite afterwards, as the hash test does.
    SpriteRenderer& AddSprite(const std::string& name, Vec3 at, int order = 0, const SpriteAsset* sprite = nullptr) {
        Entity* e = world->CreateEntity(name);
        e->SetPosition(at);
        auto* s = world->AddComponent<SpriteRenderer>(*e);
        s->sprite = sprite ? sprite : &cell;
        s->order = order;
        return *s;
    }

    // at is the element's centre in canvas units with y up; a null parent makes it a root.
    Entity& AddElement(const std::string& name, Entity* parent, Vec2 at, Vec2 size, int order = 0) {
        Entity* e = world->CreateEntity(name, parent);
        e->SetPosition({at.x, at.y, 0});
        auto* rect = world->AddComponent<UiRect>(*e);
        rect->size = size;
        rect->order = order;
        return *e;
    }

    // Builds a new draw list and reads back which items are in it and in what order. A red of 0.03
    // becomes "3"; the added 0.5 rounds, because 0.03f * 100 may come out just under 3 and a plain
    // cast would cut it to 2.
    std::vector<std::string> NamesDrawn() {
        // Each test gives its pictures distinct colours' red channel as an id.
        std::vector<std::string> out;
        for (const DrawItem& item : common::BuildDrawList(*world, nullptr).items)
            out.push_back(item.kind == DrawKind::Text ? item.text : std::to_string(static_cast<int>(item.color.r * 100 + 0.5f)));
        return out;
    }
};

// The camera stands at z = -10 and looks towards greater z, so z = 5 is farthest and is painted
// first. At z = 0, order -2 comes before the two with order 3, which keep the order they were
// created in; z = -1 is nearest and covers the rest.
TEST_F(DrawListTest, WorldPicturesGoFarFirstThenByOrderThenByCreation) {
    AddCamera();
    AddSprite("near", {0, 0, -1}).color.r = 0.01f;
    AddSprite("far", {0, 0, 5}).color.r = 0.02f;
    AddSprite("first of two", {0, 0, 0}, 3).color.r = 0.03f;
    AddSprite("low order", {0, 0, 0}, -2).color.r = 0.04f;
    AddSprite("second of two", {0, 0, 0}, 3).color.r = 0.05f;
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"2", "4", "3", "5", "1"}));
}

TEST_F(DrawListTest, HiddenThingsAreNotDrawn) {
    AddCamera();
    AddSprite("shown", {0, 0, 0}).color.r = 0.01f;
    // Three ways to be hidden: the component is off, its entity is inactive, or, for the child
    // below, a parent is inactive while the child itself is not.
    AddSprite("switched off", {0, 0, 0}).SetEnabled(false);
    AddSprite("inactive", {0, 0, 0}).entity().SetActive(false);
    Entity& panel = AddElement("Panel", nullptr, {540, 960}, {100, 100});
    panel.SetActive(false);
    Entity& child = AddElement("Child", &panel, {540, 960}, {10, 10});
    world->AddComponent<Image>(child);
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1"}));
}

TEST_F(DrawListTest, AWideScreenDrawsOnTheLandscapeCanvasAndLeavesTouchControlsOutUntilATouch) {
    AddCamera({4.5f, 10.5f, -10}, 64);
    AddSprite("cell", {4.5f, 10.5f, 0}).color.r = 0.01f;
    Entity& score = AddElement("Score", nullptr, {300, 100}, {100, 100});
    world->AddComponent<Image>(score)->color.r = 0.02f;
    Entity& left = AddElement("LeftButton", nullptr, {100, 100}, {100, 100});
    world->AddComponent<Image>(left)->color.r = 0.03f;
    // The icon is not listed in touchOnly below; it has to come and go with its parent.
    Entity& icon = AddElement("LeftButtonIcon", &left, {100, 100}, {50, 50});
    world->AddComponent<Image>(icon)->color.r = 0.04f;
    Entity& shade = AddElement("Shade", nullptr, {960, 540}, {1920, 1080});
    world->AddComponent<Image>(shade)->color.r = 0.05f;
    LandscapeLayout landscape;
    landscape.canvas = {1920, 1080};
    landscape.touchOnly = {Ref<Entity>(&left)};
    landscape.landscapeOnly = {Ref<Entity>(&shade)};
    world->layout().SetScene(std::move(landscape));

    // A tall screen: the portrait canvas, touch controls and all, but not the landscape's shade.
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(common::BuildDrawList(*world, nullptr).canvas, (Vec2{1080, 1920}));
    EXPECT_EQ(common::ScreenElements(*world).size(), 3u);

    // 1280 by 720 is wider than tall, which picks the landscape canvas; items are still placed in
    // its 1920 by 1080 units, not in screen pixels.
    world->layout().SetScreen(1280, 720);
    const common::DrawList wide = common::BuildDrawList(*world, nullptr);
    EXPECT_EQ(wide.canvas, (Vec2{1920, 1080}));
    // The camera's point is the landscape canvas's centre, and y flips on its height.
    EXPECT_FLOAT_EQ(wide.items[0].x + wide.items[0].w / 2, 960);
    EXPECT_FLOAT_EQ(wide.items[0].y + wide.items[0].h / 2, 540);
    EXPECT_FLOAT_EQ(wide.items[1].y, 1080 - 100 - 50);
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1", "2", "5"}));
    EXPECT_EQ(common::ScreenElements(*world).size(), 2u);  // nor can a press land on the touch controls
    EXPECT_TRUE(left.activeSelf());                      // the game's own state is untouched

    EXPECT_TRUE(world->layout().TouchSeen());
    EXPECT_FALSE(world->layout().TouchSeen());
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    world->layout().SetScreen(1080, 1920);
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(DrawListTest, WorldPictureSitsWhereTheCameraPutsItScaledTurnedAndTinted) {
    Camera& cam = AddCamera({4.5f, 10.5f, -10}, 64);
    cam.background = {0.1f, 0.2f, 0.3f, 1};
    // The sprite is 1 right of the camera and 2 above it, so its middle is drawn at 540 + 64 = 604
    // across and 1920 - 1088 = 832 down.
    SpriteRenderer& s = AddSprite("cell", {5.5f, 12.5f, 0}, 0, &tall);
    s.entity().SetLocalScale(0.5f);
    s.entity().SetRotation(90);
    s.color = {1, 0.5f, 0.25f, 0.75f};
    const common::DrawList list = common::BuildDrawList(*world, nullptr);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.background, cam.background);
    const DrawItem& item = list.items[0];
    // One world unit is 64 canvas units; the camera's point is the canvas centre; y flips.
    const float cx = 540 + 64, cy = 1920 - (960 + 128);
    // Width and height are those before the turn, with the angle carried apart. Unscaled the
    // picture is 1 by 2 world units; scale 0.5 and 64 canvas units to the world unit make it 32 by
    // 64.
    EXPECT_FLOAT_EQ(item.w, 32);
    EXPECT_FLOAT_EQ(item.h, 64);  // the picture keeps its shape
    EXPECT_FLOAT_EQ(item.x + item.w / 2, cx);
    EXPECT_FLOAT_EQ(item.y + item.h / 2, cy);
    EXPECT_FLOAT_EQ(item.angle, -90);  // counter-clockwise in the world, y down on screen
    EXPECT_EQ(item.color, s.color);
    EXPECT_EQ(item.sprite, &tall);
    // Drawn to the half degree: the menu's star steps one and a half at a time.
    for (const auto& [turn, drawn] : {std::pair{-1.5f, 1.5f}, {4.5f, -4.5f}, {10.2f, -10.0f}, {10.3f, -10.5f}}) {
        // The world's angle changes sign and goes to the nearest half: 10.2 is drawn at -10 and
        // 10.3 at -10.5. A turn too small to change the drawn angle leaves the item as it was.
        s.entity().SetRotation(turn);
        EXPECT_FLOAT_EQ(common::BuildDrawList(*world, nullptr).items.at(0).angle, drawn) << turn;
    }
}

TEST_F(DrawListTest, NoCameraNoWorldPicturesButTheScreenStillShows) {
    // Without a camera nothing says where a world point falls on the canvas, so the sprite is left
    // out; the title is placed on the canvas itself.
    AddSprite("cell", {0, 0, 0});
    Entity& e = AddElement("Title", nullptr, {540, 1500}, {900, 200});
    auto* label = world->AddComponent<Label>(e);
    label->text = "cellfall";
    const common::DrawList list = common::BuildDrawList(*world, nullptr);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].kind, DrawKind::Text);
    EXPECT_EQ(list.background, (Color{0, 0, 0, 1}));
}

TEST_F(DrawListTest, ScreenElementsAfterTheWorldInTreeOrderThenByTheirOrder) {
    AddCamera();
    AddSprite("cell", {0, 0, 0}).color.r = 0.01f;
    Entity& canvas = AddElement("Canvas", nullptr, {540, 960}, {1080, 1920});
    world->AddComponent<Image>(canvas)->color.r = 0.10f;
    // Popup comes before Button in the tree, but its order of 5 paints it after the elements of
    // order 0, so it covers a button added later.
    Entity& popup = AddElement("Popup", &canvas, {540, 960}, {600, 600}, 5);
    world->AddComponent<Image>(popup)->color.r = 0.20f;
    Entity& popupText = AddElement("PopupText", &popup, {540, 960}, {600, 100}, 5);
    world->AddComponent<Label>(popupText)->text = "paused";
    Entity& button = AddElement("Button", &canvas, {540, 300}, {300, 120});
    world->AddComponent<Image>(button)->color.r = 0.30f;
    Entity& caption = AddElement("Caption", &button, {540, 300}, {300, 120});
    world->AddComponent<Label>(caption)->text = "play";
    // Order 0 in tree order, then order 5 in tree order.
    EXPECT_EQ(NamesDrawn(), (std::vector<std::string>{"1", "10", "30", "play", "20", "paused"}));

    const std::vector<common::ScreenElement> elements = common::ScreenElements(*world);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements.back().entity, &popupText);
}

TEST_F(DrawListTest, ImageFillsItsRectAndLabelCarriesItsText) {
    Entity& e = AddElement("Score", nullptr, {200, 1800}, {400, 100});
    e.SetLocalScale(2);
    // One entity carries both an image and a label, and the image has to come first or it would
    // hide the text.
    auto* image = world->AddComponent<Image>(e);
    image->color = {0, 1, 0, 0.5f};
    auto* label = world->AddComponent<Label>(e);
    label->text = "<size=30>score\n120";
    label->fontSize = 40;
    label->align = "right";
    label->bold = true;
    const common::DrawList list = common::BuildDrawList(*world, nullptr);
    ASSERT_EQ(list.items.size(), 2u);
    const DrawItem& box = list.items[0];
    EXPECT_EQ(box.kind, DrawKind::Picture);
    EXPECT_EQ(box.sprite, nullptr);  // no picture: a filled box in its colour
    // The scale of 2 makes the 400 by 100 rect 800 by 200 around its centre. Its left edge is then
    // at -200: a box that reaches past the canvas is not cut here. The top is at 20, and the font
    // grows along from 40 to 80.
    EXPECT_FLOAT_EQ(box.x, 200 - 400);
    EXPECT_FLOAT_EQ(box.y, 1920 - 1800 - 100);
    EXPECT_FLOAT_EQ(box.w, 800);
    EXPECT_FLOAT_EQ(box.h, 200);
    const DrawItem& text = list.items[1];
    EXPECT_EQ(text.kind, DrawKind::Text);
    EXPECT_EQ(text.text, label->text);
    EXPECT_FLOAT_EQ(text.fontSize, 80);
    EXPECT_EQ(text.align, common::TextAlign::Right);
    EXPECT_TRUE(text.bold);
}

TEST_F(DrawListTest, ParticlesShowWhilePlayingAndFade) {
    AddCamera();
    Entity* e = world->CreateEntity("Glow");
    e->SetPosition({4.5f, 10.5f, 0});
    auto* fx = world->AddComponent<ParticleEffect>(*e);
    fx->count = 12;
    fx->duration = 0.5f;
    fx->color = {1, 1, 0, 0.8f};
    SpriteAsset dot{"particle", "/nowhere/particle.png", 64, 64};
    EXPECT_TRUE(common::BuildDrawList(*world, &dot).items.empty());

    // The frames bring the effect to 0.1, 0.4 and 0.6 s. With a duration of 0.5 s the first two
    // show all 12 dots, the first dot fainter each time, and the third shows none.
    fx->Play();
    world->RunFrame(0.1);
    const common::DrawList early = common::BuildDrawList(*world, &dot);
    ASSERT_EQ(early.items.size(), 12u);
    EXPECT_EQ(early.items[0].sprite, &dot);
    world->RunFrame(0.3);
    const common::DrawList late = common::BuildDrawList(*world, &dot);
    ASSERT_EQ(late.items.size(), 12u);
    EXPECT_LT(late.items[0].color.a, early.items[0].color.a);
    EXPECT_LT(early.items[0].color.a, 0.8f);
    world->RunFrame(0.2);
    EXPECT_TRUE(common::BuildDrawList(*world, &dot).items.empty());
}

TEST_F(DrawListTest, HashChangesWithWhatIsSeenAndOnlyThen) {
    AddCamera();
    SpriteRenderer& s = AddSprite("cell", {1, 2, 0});
    Entity& e = AddElement("Score", nullptr, {540, 1800}, {400, 100});
    auto* label = world->AddComponent<Label>(e);
    label->text = "0";
    const auto hash = [&] { return common::HashDrawList(common::BuildDrawList(*world, nullptr)); };
    const std::uint64_t first = hash();
    // Time passing must not change the hash, or a still scene would count as a new picture each
    // frame.
    world->RunFrame(1.0 / 60);
    EXPECT_EQ(hash(), first) << "nothing moved";

    label->text = "10";
    const std::uint64_t scored = hash();
    EXPECT_NE(scored, first);
    s.entity().Translate({0, -1, 0});
    const std::uint64_t fallen = hash();
    EXPECT_NE(fallen, scored);
    s.color.a = 0.5f;
    EXPECT_NE(hash(), fallen);
    // Going back to the old alpha must bring the old hash back: it depends on what is drawn, not
    // on how the scene got there.
    s.color.a = 1;
    EXPECT_EQ(hash(), fallen);
    s.sprite = nullptr;
    EXPECT_NE(hash(), fallen);
}

TEST(ParticleBurst, SamePlaySameDotsAnotherPlayOthers) {
    // The last argument of BurstDots is the number of the play and the one before it the time
    // since the start. The same arguments give the same dots, so no dot has to be remembered
    // between frames.
    const common::BurstShape shape{20, 2.0f, 0.3f, 0.6f, {10, 0}};
    const auto a = common::BurstDots(shape, {4.5f, 3}, 0.2f, 3);
    const auto b = common::BurstDots(shape, {4.5f, 3}, 0.2f, 3);
    const auto c = common::BurstDots(shape, {4.5f, 3}, 0.2f, 4);
    ASSERT_EQ(a.size(), 20u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
    }
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) differs = differs || !(a[i].position == c[i].position);
    EXPECT_TRUE(differs);
}

TEST(ParticleBurst, StartsAlongItsExtentAndSpreadsNoFurtherThanSpread) {
    const common::BurstShape row{64, 1.5f, 0.3f, 0.6f, {10, 0}};
    const auto start = common::BurstDots(row, {4.5f, 3}, 0, 1);
    float minX = 100, maxX = -100;
    for (const auto& d : start) {
        EXPECT_FLOAT_EQ(d.position.y, 3);
        EXPECT_FLOAT_EQ(d.alpha, 1);
        minX = std::min(minX, d.position.x);
        maxX = std::max(maxX, d.position.x);
    }
    EXPECT_GE(minX, 4.5f - 5);
    EXPECT_LE(maxX, 4.5f + 5);
    // The extent of 10 around x = 4.5 allows starts from -0.5 to 9.5. They are scattered, so the
    // test asks for more than half of that width, not for all of it.
    EXPECT_GT(maxX - minX, 5) << "a row glow covers the row";
    // 0.59 is just short of the life of 0.6, at which the dots are gone.
    for (float t : {0.1f, 0.3f, 0.59f}) {
        // The same play number makes dot i here the same dot as start[i], so the distance is how
        // far it has travelled.
        const auto later = common::BurstDots(row, {4.5f, 3}, t, 1);
        ASSERT_EQ(later.size(), start.size());
        for (std::size_t i = 0; i < later.size(); ++i)
            EXPECT_LE((later[i].position - start[i].position).Length(), 1.5f + 1e-4f);
    }
}

TEST(ParticleBurst, NothingOutsideItsLifeOrWithoutParticles) {
    const common::BurstShape shape{10, 1, 0.3f, 0.5f, {}};
    EXPECT_TRUE(common::BurstDots(shape, {}, 0.5f, 1).empty());
    EXPECT_TRUE(common::BurstDots(shape, {}, -0.1f, 1).empty());
    EXPECT_TRUE(common::BurstDots({0, 1, 0.3f, 0.5f, {}}, {}, 0.1f, 1).empty());
    EXPECT_TRUE(common::BurstDots({10, 1, 0.3f, 0, {}}, {}, 0, 1).empty());
    EXPECT_EQ(common::BurstDots({1000000, 1, 0.3f, 0.5f, {}}, {}, 0.1f, 1).size(), 4096u) << "a typo in the data stays affordable";
}

TEST(TextLayout, SizeTagsAndLineBreaks) {
    using common::TextLine;
    using common::TextRun;
    struct Case {
        const char* text;
        std::vector<TextLine> lines;
    };
    // 48 is the size without a tag. A line takes the size of its largest run: 80 for score 120,
    // but 30 where the whole line is small. A tag holds across a line break until it is closed, a
    // closing tag with nothing open is dropped, and an empty text still gives one line, without
    // runs. A tag whose number is unreadable, negative or huge stays in the text as written.
    const std::vector<Case> cases = {
        {"plain", {{{{"plain", 48}}, 48}}},
        {"", {{{}, 48}}},
        {"best\n1200", {{{{"best", 48}}, 48}, {{{"1200", 48}}, 48}}},
        {"score <size=80>120", {{{{"score ", 48}, {"120", 80}}, 80}}},
        {"<size=30>small\nstill small", {{{{"small", 30}}, 30}, {{{"still small", 30}}, 30}}},
        {"a<size=20>b</size>c", {{{{"a", 48}, {"b", 20}, {"c", 48}}, 48}}},
        {"a\n\nb", {{{{"a", 48}}, 48}, {{}, 48}, {{{"b", 48}}, 48}}},
        {"</size>x", {{{{"x", 48}}, 48}}},
        // Not size tags: shown as written.
        {"<b>bold</b>", {{{{"<b>bold</b>", 48}}, 48}}},
        {"<size=big>x", {{{{"<size=big>x", 48}}, 48}}},
        {"<size=-5>x", {{{{"<size=-5>x", 48}}, 48}}},
        {"<size=1e9>x", {{{{"<size=1e9>x", 48}}, 48}}},
        {"1 < 2", {{{{"1 < 2", 48}}, 48}}},
        {"<size=60", {{{{"<size=60", 48}}, 48}}},
    };
    for (const Case& c : cases) EXPECT_EQ(common::LayoutRichText(c.text, 48), c.lines) << c.text;
}

}  // namespace
