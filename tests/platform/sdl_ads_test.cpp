// The ads in the desktop window: the picture the painter leaves, and the player's input while a
// full-screen ad covers the game.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>


#include "AdScreens.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "platform/common/AdLayout.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/InputScript.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/EventFeeder.h"
#include "platform/sdl/Painter.h"
#include "support/UniqueSuffix.h"
#include "support/SkipOrFailInCi.h"

namespace {

using namespace eng;
using namespace adtest;

constexpr const char* kUnit = "ca-app-pub-0000000000000000/0000000000";

// The ads as the painter leaves them on SDL's dummy video device (no fonts: boxes only, so every
// sampled pixel is a box's).
struct AdPaintTest : ::testing::Test {
    // SetUp fills these in order, and TearDown undoes them in reverse: the window goes before the
    // video subsystem its renderer lives in. GoogleTest runs TearDown after a skip in SetUp as
    // well, and then the window is still null.
    Log log;
    std::unique_ptr<sdl::DesktopWindow> window;
    std::filesystem::path dir;
    // One 32-bit ARGB value per window pixel, row by row from the top, with `width` values to a
    // row. Both stay empty until a test reads the renderer back, so At() may not be called before
    // that.
    std::vector<Uint32> pixels;
    int width = 0;

    void SetUp() override {
        // SDL picks its video driver while the subsystem starts, so the variable has to be set
        // first. The last argument replaces a value already in the environment.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) SKIP_OR_FAIL_IN_CI("no dummy video: " << SDL_GetError());
        window = std::make_unique<sdl::DesktopWindow>("", false);
        dir = std::filesystem::temp_directory_path() / ("cellfall-ads-" + test::UniqueSuffix());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::remove_all(dir);
    }
    struct Rgb {
        int r, g, b;
    };
    // The window is 540×960: half a canvas unit per pixel. `y` counts from the top.
    Rgb At(int x, int y) const {
        // Halving truncates, so two neighbouring canvas units share a pixel: At(312, 1915) reads
        // column 156 of row 957, index 957 * 540 + 156 = 516936. Nothing checks the range; x must
        // stay under 1080 and y under 1920.
        const Uint32 p = pixels[static_cast<std::size_t>((y / 2) * width + x / 2)];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
};

TEST_F(AdPaintTest, TheGameShowsDimmedAroundTheCardAndTheBannerIsHiddenUnderIt) {
    SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
    const auto file = dir / "picture.bmp";
    SDL_SaveBMP(blue, file.string().c_str());
    SDL_FreeSurface(blue);
    const SpriteAsset picture{"picture", file, 4, 4};

    AdScreen s = Banner("words");
    common::DrawList list;
    DrawItem game;
    game.color = {0.5f, 0.5f, 0.5f, 1};
    game.w = 1080;
    game.h = 1920;
    list.items.push_back(game);
    common::AddAdItems(s, nullptr, list);
    sdl::Painter painter(window->renderer(), log, {});
    const auto paint = [&] {
        painter.Paint(list);
        int h = 0;
        SDL_GetRendererOutputSize(window->renderer(), &width, &h);
        pixels.assign(static_cast<std::size_t>(width * h), 0);
        SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    };
    paint();
    const Rgb strip = At(312, 1915), beside = At(200, 1915);
    EXPECT_GT(strip.r, 200);
    EXPECT_LT(strip.b, strip.r - 100) << "a warm strip, not the game's grey";
    EXPECT_EQ(beside.r, 128);

    s.fullScreen = FullScreenAd::Interstitial;
    s.fullScreenText = "words";
    list.items.resize(1);
    common::AddAdItems(s, &picture, list);
    paint();
    const Rgb dimmed = At(40, 960);
    for (const int channel : {dimmed.r, dimmed.g, dimmed.b}) {
        EXPECT_LT(channel, 64) << "dimmed";
        EXPECT_GT(channel, 10) << "but still showing through";
    }
    // Where the banner was, the dimmed game, as beside it: no lit strip under the video.
    const Rgb dimStrip = At(312, 1915), dimBeside = At(200, 1915);
    EXPECT_EQ(dimStrip.r, dimBeside.r) << "no banner under the full-screen ad";
    EXPECT_EQ(dimStrip.b, dimBeside.b);
    const Rgb face = At(200, 1450);
    EXPECT_GT(std::min({face.r, face.g, face.b}), 200) << "the card is light";
    const Rgb shown = At(540, 720);  // the picture's centre, 1200 up from the bottom
    EXPECT_LT(shown.r, 10);
    EXPECT_GT(shown.b, 245);
}

// A world with the local ad network, a button that sits under the ad's card, and the feeder.
class TapCounter : public Component {
public:
    // The two counts come by different ways: `downs` from the press reaching the component itself,
    // `clicks` from the Button calling the operation registered as "Clicked".
    int downs = 0, clicks = 0;
    void OnPointerDown() override { ++downs; }
    void Clicked() { ++clicks; }
};

struct AdInputTest : ::testing::Test {
    TypeRegistry types;
    std::unique_ptr<World> world;
    LocalAdNetwork* network = nullptr;
    std::unique_ptr<InterstitialAd> interstitial;
    std::ostringstream script;
    common::InputRecorder recorder{script};
    std::unique_ptr<sdl::EventFeeder> feeder;
    TapCounter* counter = nullptr;
    int fullscreenToggles = 0, leftApplication = 0;

    void SetUp() override {
        RegisterEngineTypes(types);
        types.Register<TapCounter>("TapCounter").Operation("Clicked", &TapCounter::Clicked);
        world = std::make_unique<World>(types);
        world->store().OpenInMemory();
        world->device().SetNetworkOverride(Reachability::ViaLocalNetwork);
        auto owned = std::make_unique<LocalAdNetwork>(world->device());
        network = owned.get();
        network->SetLoadDelay(0);
        world->AddService(std::move(owned));
        InputMap map;
        map.buttons["Pause"] = {Key::P, Key::Escape, Key::PadStart};
        world->input().SetMap(map);

        Entity* button = world->CreateEntity("UnderTheCard");
        button->SetPosition({540, 900, 0});
        world->AddComponent<UiRect>(*button)->size = {600, 400};
        counter = world->AddComponent<TapCounter>(*button);
        world->AddComponent<Button>(*button)->onClick.push_back({button, "TapCounter", "Clicked"});

        sdl::EventFeeder::Hooks hooks;
        hooks.mouseToCanvas = [](float x, float y) { return Vec2{x, y}; };
        hooks.fingerToCanvas = [](float x, float y) { return Vec2{x * 1080, y * 1920}; };
        hooks.toggleFullscreen = [this] { ++fullscreenToggles; };
        feeder = std::make_unique<sdl::EventFeeder>(*world, hooks, std::vector<common::InputRecorder*>{&recorder});
    }

    // Input fed before this call is seen by the frame; BeginFrame then clears the one-frame
    // states, such as a fresh press. Events fed afterwards belong to the next frame and are
    // recorded under its number.
    void Frame() {
        world->RunFrame(1.0 / 60);
        world->input().BeginFrame();
    }

    // Loads and shows an ad, running exactly one frame on the way. That is why events recorded
    // right after it in a new world carry the number 1. The ad is kept in a member so that it
    // outlives this call.
    void ShowInterstitial() {
        interstitial = network->CreateInterstitial(kUnit);
        interstitial->Subscribe(AdEvent::LeftApplication, [this](AdObject&, const AdEventArgs&) { ++leftApplication; });
        interstitial->Load(AdRequest{});
        Frame();
        ASSERT_TRUE(interstitial->IsLoaded());
        interstitial->Show();
        ASSERT_TRUE(Covered());
    }
    bool Covered() const { return network->Screen().fullScreen != FullScreenAd::None; }

    // This method hides the engine's Key enum for plain use of the name, but `Key::P` still works
    // inside the fixture: before `::` the language looks up types and namespaces and passes over
    // functions.
    void Key(SDL_Keycode sym, SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        feeder->Feed(e);
    }
    // SDL_Event is a union, so the position must be written to the member that belongs to the
    // event's type.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        feeder->Feed(e);
    }
    void Tap(int x, int y) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    // The ids are fixed so that a down and the following up count as the same finger.
    void Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        feeder->Feed(e);
    }
    void PadButton(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = 0;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
        feeder->Feed(e);
    }

    // The recording is read back with the replay's own parser and formatted again, so a comparison
    // also shows that the recorder's output can be parsed.
    std::vector<std::string> ScriptLines() {
        std::vector<std::string> out;
        for (const headless::ScriptEvent& e : headless::ParseInputScript(script.str(), "recorded"))
            out.push_back(headless::FormatEvent(e));
        return out;
    }
};

constexpr int kCloseX = 895, kCloseY = 1495;  // the close button's centre, canvas y up

TEST_F(AdInputTest, TheCloseButtonIsThereWhereItIsDrawn) {
    // The other tests tap at fixed numbers. Checking them against the layout here makes a moved
    // button fail in this test by name, not just as ads that will not close.
    const common::CanvasBox close = common::AdCardLayout::Close();
    EXPECT_TRUE(close.Contains({kCloseX, kCloseY}));
    // (540, 900) is also the centre of the game's button, so a tap there tests the case where the
    // ad and a game element lie on the same spot.
    EXPECT_EQ(common::FullScreenAdSpotAt({540, 900}), common::AdSpot::Card);
    EXPECT_EQ(common::FullScreenAdSpotAt({20, 20}), common::AdSpot::Backdrop);
}

TEST_F(AdInputTest, NoInputReachesTheGameWhileTheAdCoversIt) {
    ShowInterstitial();
    Key(SDLK_p, SDL_SCANCODE_P, true);
    Tap(540, 900);    // the game's button lies under the card here
    Tap(1000, 100);   // the dimmed game beside the card
    Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 0.5f, 0.5f);
    PadButton(true);
    EXPECT_FALSE(world->input().KeyHeld(Key::P));
    EXPECT_FALSE(world->input().KeyHeld(Key::PadStart));
    EXPECT_FALSE(world->input().ButtonHeld("Pause"));
    EXPECT_EQ(world->input().TouchCount(), 0);
    EXPECT_EQ(counter->downs, 0);
    EXPECT_EQ(counter->clicks, 0);
    // A frame is run first, so that an effect put off until the next update would show in the
    // checks below.
    Frame();
    EXPECT_TRUE(Covered()) << "neither keys nor taps on the card close it";
    EXPECT_EQ(leftApplication, 0) << "a tap on the card goes nowhere";
    // The recording must match what the game received. A line for swallowed input would make a
    // replay press things the player never pressed.
    EXPECT_TRUE(ScriptLines().empty());

    // Once it is closed, the game hears the player again.
    Tap(kCloseX, kCloseY);
    ASSERT_FALSE(Covered());
    // The same point as the swallowed tap above. That it clicks now proves the earlier zero was
    // the ad's doing and not a badly placed button.
    Tap(540, 900);
    EXPECT_EQ(counter->clicks, 1);
    Key(SDLK_p, SDL_SCANCODE_P, false);  // let go of a press the game never saw: nothing to say
    Key(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    EXPECT_TRUE(world->input().KeyHeld(Key::Left));
}

TEST_F(AdInputTest, PressAndReleaseOnTheCloseButtonClosesTheAdAndTheRecordingSaysSo) {
    ShowInterstitial();
    Frame();
    Frame();
    // One frame ran in ShowInterstitial and two more here, so the line expected at the end is "3
    // ad close".
    const long frame = world->FramesRun();
    Mouse(SDL_MOUSEBUTTONDOWN, kCloseX, kCloseY);
    EXPECT_TRUE(Covered()) << "it closes when let go, like any button";
    // The release lands at (905, 1485), still inside the button: both ends must be on it, not on
    // the same point.
    Mouse(SDL_MOUSEBUTTONUP, kCloseX + 10, kCloseY - 10);
    EXPECT_FALSE(Covered());
    EXPECT_EQ(counter->downs, 0);
    EXPECT_EQ(world->input().TouchCount(), 0) << "the closing tap is the ad's, not a touch of the game";
    // The closing is recorded as an act of its own, with no touch or pointer lines, so the
    // recorded line does not depend on where the button is drawn.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{std::to_string(frame) + " ad close"}));
}

TEST_F(AdInputTest, OnlyAPressThatBeganAndEndedOnTheCloseButtonCloses) {
    ShowInterstitial();
    Mouse(SDL_MOUSEBUTTONDOWN, kCloseX, kCloseY);
    Mouse(SDL_MOUSEBUTTONUP, 540, 900);  // slid off onto the card
    EXPECT_TRUE(Covered());
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 900);
    Mouse(SDL_MOUSEBUTTONUP, kCloseX, kCloseY);  // slid onto it
    EXPECT_TRUE(Covered());
    // Also shows that nothing is left over from the first press, which did begin on the close
    // button but ended elsewhere.
    Mouse(SDL_MOUSEBUTTONUP, kCloseX, kCloseY);  // a release with no press
    EXPECT_TRUE(Covered());
    EXPECT_TRUE(ScriptLines().empty());

    // A finger works as the mouse does.
    Finger(SDL_FINGERDOWN, kCloseX / 1080.0f, kCloseY / 1920.0f);
    // 895 / 1080 is about 0.829 and 1495 / 1920 about 0.779. The hook multiplies them back, and
    // any rounding is tiny beside the size of the button.
    Finger(SDL_FINGERUP, kCloseX / 1080.0f, kCloseY / 1920.0f);
    EXPECT_FALSE(Covered());
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"1 ad close"}));
}

TEST_F(AdInputTest, EscapeClosesTheAdAndNeitherItNorItsReleaseReachesTheGame) {
    ShowInterstitial();
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    // Escape acts on the press, unlike the pointer, which closes the ad when let go.
    EXPECT_FALSE(Covered());
    EXPECT_FALSE(world->input().KeyHeld(Key::Escape));
    EXPECT_FALSE(world->input().ButtonPressed("Pause")) << "the game would pause on its Escape";
    // The ad is already gone when this release arrives, so the feeder has to remember that the
    // press was not the game's. Otherwise the recording would hold an "Escape up" with no "down".
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"1 ad close"}));
    // With no ad on screen, Escape is the game's again.
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    EXPECT_TRUE(world->input().ButtonPressed("Pause"));
}

// Enter and pad A, the keys that press a focused button, close an interstitial; a rewarded video
// only once its reward is earned, so that a habitual press throws no reward away.
TEST_F(AdInputTest, EnterAndPadACloseAnInterstitialAndARewardedVideoOnlyOnceEarned) {
    const auto padA = [this] {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        feeder->Feed(e);
    };
    ShowInterstitial();
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    EXPECT_FALSE(Covered());
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    EXPECT_FALSE(world->input().KeyHeld(Key::Enter)) << "the Enter that closed the ad is not the game's";
    ShowInterstitial();
    padA();
    EXPECT_FALSE(Covered());
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"1 ad close", "2 ad close"}));

    RewardedVideo& video = network->SharedRewardedVideo();
    video.Load(AdRequest{}, kUnit);
    Frame();
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    ASSERT_TRUE(Covered());
    Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true);
    padA();
    EXPECT_TRUE(Covered()) << "the reward is not earned yet";
    for (int i = 0; i < 60 * 6 && !network->Screen().rewardEarned; ++i) Frame();
    ASSERT_TRUE(network->Screen().rewardEarned);
    Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true);
    EXPECT_FALSE(Covered());
}

TEST_F(AdInputTest, WhatWasHeldWhenTheAdCameUpIsLetGoAndTheReleaseIsRecorded) {
    Key(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 900);
    ASSERT_EQ(counter->downs, 1);
    ShowInterstitial();
    // Let go during the ad: without the release the game would find both still held after it.
    Key(SDLK_LEFT, SDL_SCANCODE_LEFT, false);
    Mouse(SDL_MOUSEBUTTONUP, 540, 900);
    EXPECT_FALSE(world->input().KeyHeld(Key::Left));
    EXPECT_EQ(counter->clicks, 0) << "a press begun before the ad is not a click";
    // A cancelled touch can still be read in the frame in which it ends; it leaves the list when
    // the next one begins.
    Frame();
    EXPECT_EQ(world->input().TouchCount(), 0);
    // The touch is cancelled, not ended, yet the element still gets its pointer up, so it does not
    // stay pressed. No click line follows, though the release was over the same button.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"0 key Left down", "0 touch began 540 900", "0 pointer down UnderTheCard",
                                                       "1 key Left up", "1 touch cancelled 540 900", "1 pointer up UnderTheCard"}));
}

TEST_F(AdInputTest, TheWindowsOwnCommandsStillWorkOverTheAd) {
    ShowInterstitial();
    // F11 belongs to the window, so it has to be handled before the ad swallows the remaining
    // keys.
    Key(SDLK_F11, SDL_SCANCODE_F11, true);
    EXPECT_EQ(fullscreenToggles, 1);
    EXPECT_TRUE(Covered());
}

TEST_F(AdInputTest, TheDrawListFollowsTheNetworksSnapshot) {
    // No painter runs in this test, so the file does not have to exist: building the list works
    // from the asset's description alone.
    const SpriteAsset picture{"cellfall", "/nowhere/cellfall.png", 256, 256};
    common::DrawList plain;
    common::AddAds(*world, &picture, plain);
    EXPECT_TRUE(plain.items.empty());

    ShowInterstitial();
    common::DrawList covered;
    common::AddAds(*world, &picture, covered);
    // The wording is taken from the network's snapshot, so the test holds whatever the ad says.
    const std::string words = network->Screen().fullScreenText;
    ASSERT_FALSE(words.empty());
    EXPECT_NE(TextItem(covered.items, words), nullptr);
    EXPECT_NE(TextItem(covered.items, "\xC3\x97"), nullptr);

    Tap(kCloseX, kCloseY);
    common::DrawList after;
    common::AddAds(*world, &picture, after);
    EXPECT_TRUE(after.items.empty());

    World bare(types);  // a world without an ad network draws no ads
    common::DrawList none;
    common::AddAds(bare, &picture, none);
    EXPECT_TRUE(none.items.empty());
}

}  // namespace
#endif
