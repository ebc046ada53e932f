// The painter on SDL's dummy video device and its software renderer: the pixels a frame leaves.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>


#include "engine/log/Log.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/Painter.h"
#include "support/UniqueSuffix.h"
#include "support/CapturedStderr.h"
#include "support/LabelFonts.h"
#include "support/SkipOrFailInCi.h"

namespace {

using common::DrawItem;
using common::DrawKind;

// One pixel's channels as ints from 0 to 255, wide enough for EXPECT_NEAR to subtract and to print
// as numbers.
struct Rgb {
    int r, g, b;
};

// Each test builds its own Painter on this window's renderer and hands it to Paint, which leaves
// the frame in `pixels` for At to read. The log is the one given to the painters, so a test can
// count what they complained of.
struct PainterTest : ::testing::Test {
    eng::Log log;
    std::unique_ptr<sdl::DesktopWindow> window;
    std::filesystem::path dir;

    void SetUp() override {
        // SDL reads the driver's name when video starts, so this has to come before
        // SDL_InitSubSystem.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) SKIP_OR_FAIL_IN_CI("no dummy video: " << SDL_GetError());
        window = std::make_unique<sdl::DesktopWindow>("", false);
        dir = std::filesystem::temp_directory_path() / ("cellfall-painter-" + test::UniqueSuffix());
        std::filesystem::create_directories(dir);
    }
    // The window goes first because it needs the video subsystem that the next call lets go of.
    // This also runs when SetUp skipped, with the window still null.
    void TearDown() override {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::remove_all(dir);
    }

    // The last frame painted, one ARGB value a pixel, row after row, `width` to a row. Both stay
    // empty until Paint has run, so At may be called only after it.
    std::vector<Uint32> pixels;
    int width = 0;

    // Paints the list and reads the result back from the renderer. The size is asked for each time
    // because tests resize the window. The buffer starts at zero, and in a letterboxed window the
    // read fills only the part the viewport covers, so the rest stays zero.
    void Paint(sdl::Painter& painter, const common::DrawList& list) {
        painter.Paint(list);
        int h = 0;
        SDL_GetRendererOutputSize(window->renderer(), &width, &h);
        pixels.assign(static_cast<std::size_t>(width * h), 0);
        SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    }

    // The window is 540×960: half a canvas unit per pixel.
    Rgb At(int canvasX, int canvasY) const {
        // Canvas (150, 150) is pixel (75, 75), entry 75 × 540 + 75 = 40575. The halving holds only
        // for the 540×960 window with the upright canvas; tests that change either must not use
        // At.
        const Uint32 p = pixels[static_cast<std::size_t>((canvasY / 2) * width + canvasX / 2)];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }

    // A plain filled rectangle in canvas units, x and y being its top-left corner. Fields not set
    // here keep DrawItem's defaults; tests add a sprite or an angle afterwards.
    static DrawItem Box(float x, float y, float w, float h, eng::Color c) {
        DrawItem item;
        item.x = x;
        item.y = y;
        item.w = w;
        item.h = h;
        item.color = c;
        return item;
    }
};

// Evaluates `actual` once and allows 3 levels either way for rounding in the blend. The do-while
// makes it one statement, so it can stand under an if without braces.
#define EXPECT_RGB(actual, R, G, B)            \
    do {                                       \
        const Rgb got = (actual);              \
        EXPECT_NEAR(got.r, R, 3) << "red";     \
        EXPECT_NEAR(got.g, G, 3) << "green";   \
        EXPECT_NEAR(got.b, B, 3) << "blue";    \
    } while (0)

TEST_F(PainterTest, BackgroundBoxesAndTint) {
    sdl::Painter painter(window->renderer(), log, {});
    common::DrawList list;
    list.background = {0.2f, 0.4f, 0.6f, 1};
    list.items.push_back(Box(100, 100, 200, 200, {1, 0, 0, 1}));
    list.items.push_back(Box(200, 200, 200, 200, {0, 1, 0, 0.5f}));  // over the red's corner, half see-through
    // Lying flat it covers x 600 to 1000 and y 600 to 640. Turned a quarter it covers x 780 to 820
    // and y 420 to 820, so (800, 450) becomes white and (650, 620) shows background again.
    DrawItem turned = Box(600, 600, 400, 40, {1, 1, 1, 1});
    turned.angle = 90;  // stands upright about its centre (800, 620)
    list.items.push_back(turned);
    Paint(painter, list);
    EXPECT_RGB(At(150, 150), 255, 0, 0);
    // Half green over full red: 255 × 0.5 gives about 128 of each. The next check is half green
    // over the background (51, 102, 153): 51 / 2 = 26, (102 + 255) / 2 = 179, 153 / 2 = 77.
    EXPECT_RGB(At(250, 250), 128, 128, 0);
    EXPECT_RGB(At(350, 350), 26, 179, 77);
    EXPECT_RGB(At(1000, 1800), 51, 102, 153);
    EXPECT_RGB(At(800, 450), 255, 255, 255);
    EXPECT_RGB(At(650, 620), 51, 102, 153);  // the turned bar no longer lies across
}

TEST_F(PainterTest, PicturesFromFilesAndBoxesForThoseThatWillNotLoad) {
    SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
    const auto file = dir / "blue.bmp";
    SDL_SaveBMP(blue, file.string().c_str());
    SDL_FreeSurface(blue);
    std::ofstream(dir / "broken.png") << "not a picture";
    // Draw items hold only a pointer to their asset, so both assets must outlive the list.
    const eng::SpriteAsset picture{"blue", file, 4, 4};
    const eng::SpriteAsset broken{"broken", dir / "broken.png", 4, 4};

    sdl::Painter painter(window->renderer(), log, {});
    common::DrawList list;
    DrawItem a = Box(100, 100, 200, 200, {1, 1, 1, 1});
    a.sprite = &picture;
    DrawItem tinted = Box(400, 100, 200, 200, {1, 0, 0, 1});
    tinted.sprite = &picture;  // red tint on pure blue leaves black
    DrawItem b = Box(700, 100, 200, 200, {1, 1, 0, 1});
    b.sprite = &broken;
    list.items = {a, tinted, b};
    Paint(painter, list);
    // The second paint gives the broken file another chance to be loaded and reported; the count
    // of one below proves that the failure is remembered.
    Paint(painter, list);
    EXPECT_RGB(At(200, 200), 0, 0, 255);
    EXPECT_RGB(At(500, 200), 0, 0, 0);
    // The picture that failed to load leaves a box in the item's own colour, yellow.
    EXPECT_RGB(At(800, 200), 255, 255, 0);
    int complaints = 0;
    for (const auto& line : log.Lines()) complaints += line.find("broken.png") != std::string::npos;
    EXPECT_EQ(complaints, 1);
}

TEST_F(PainterTest, LabelsAreDrawnAlignedAndTheirTexturesDroppedWhenGone) {
    const sdl::FontFiles fonts = test::LabelFonts();
    if (fonts.regular.empty()) SKIP_OR_FAIL_IN_CI("DejaVu Sans is not installed");
    sdl::Painter painter(window->renderer(), log, fonts);
    // Counts the pixels in a canvas rectangle whose red is above 128. A step of 2 canvas units is
    // one pixel, so 300 × 200 units are 15000 samples. Blue boxes have no red and never count as
    // ink.
    const auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) ink += At(x, y).r > 128;
        return ink;
    };
    common::DrawList list;
    DrawItem label;
    label.kind = DrawKind::Text;
    label.x = 0;
    label.y = 100;
    // The label spans the whole canvas width, so only the alignment decides which side the ink
    // falls on.
    label.w = 1080;
    label.h = 200;
    label.text = "left";
    label.fontSize = 80;
    label.align = common::TextAlign::Left;
    list.items.push_back(label);
    label.y = 400;
    // The size tag starts a new run, so this label has two, "right" and "two". With "left" that
    // makes the three textures expected below.
    label.text = "right\n<size=40>two";
    label.align = common::TextAlign::Right;
    list.items.push_back(label);
    Paint(painter, list);
    EXPECT_GT(inkIn(0, 300, 100, 300), 20) << "left text at the left";
    EXPECT_EQ(inkIn(700, 1080, 100, 300), 0);
    EXPECT_GT(inkIn(800, 1080, 400, 600), 20) << "right text at the right";
    EXPECT_EQ(inkIn(0, 500, 400, 600), 0);
    EXPECT_EQ(painter.text().CachedTextures(), 3u) << "one per run";

    // A text that a paint no longer uses loses its texture in that paint: the two runs of the
    // right label go and "left" remains.
    list.items.pop_back();
    Paint(painter, list);
    EXPECT_EQ(painter.text().CachedTextures(), 1u);
    // Colour is no part of what identifies a cached text; a fade must not build a new texture for
    // each shade.
    list.items[0].color = {1, 0, 0, 0.5f};
    Paint(painter, list);
    EXPECT_EQ(painter.text().CachedTextures(), 1u) << "a change of colour reuses the text";

    // Paints that change only a box keep the label's text, and draw it where the box was.
    list.items[0].color = {1, 1, 1, 1};
    list.items.push_back(Box(100, 150, 100, 100, {0, 0, 1, 1}));
    // The box moves after each paint, so the paints show it at 100, then 400, and the one after
    // the loop at 700. At 100 it covers part of the label, which has to be drawn again once the
    // box has left.
    for (const float x : {400.0f, 700.0f}) {
        Paint(painter, list);
        EXPECT_EQ(painter.text().CachedTextures(), 1u) << "box at " << list.items.back().x;
        list.items.back().x = x;
    }
    Paint(painter, list);
    EXPECT_GT(inkIn(0, 300, 100, 300), 20) << "the label, drawn again where the box left it";
    list.items.erase(list.items.begin());
    Paint(painter, list);
    EXPECT_EQ(painter.text().CachedTextures(), 0u) << "the label gone";
}

TEST_F(PainterTest, WithoutAFontThePlayerIsToldOnStandardErrorAsWellAsInTheLog) {
    // Capturing must start before the painter is built, since its constructor gives the message.
    // The inner scope ends the painter before the text is read.
    test::CapturedStderr captured;
    { sdl::Painter painter(window->renderer(), log, sdl::FontFiles{}); }
    const std::string err = captured.text();
    // The whole output is compared, so anything else written to standard error in that time fails
    // the test too. The log keeps the same line without the "cellfall: " prefix and the line
    // break.
    EXPECT_EQ(err, "cellfall: desktop: no DejaVu Sans font was found (fontconfig or /usr/share/fonts/truetype/dejavu/); labels are not drawn\n");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ("cellfall: " + log.Lines()[0] + "\n", err);
}

TEST_F(PainterTest, AWideWindowLetterboxesTheCanvasAndEventsLandOnIt) {
    // 1080×960 with the portrait canvas (the layout grows the canvas to a window's shape; a
    // canvas of another shape is drawn 540 pixels wide in the middle), and the window either side
    // in the canvas's own colour, never black.
    SDL_SetWindowSize(window->window(), 1080, 960);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl::Painter painter(window->renderer(), log, {});
    common::DrawList list;
    list.background = {0.2f, 0.4f, 0.6f, 1};
    painter.Paint(list);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window->renderer(), &w, &h);
    ASSERT_EQ(w, 1080);
    // Reading covers the logical viewport only; without it, the whole window.
    SDL_RenderSetLogicalSize(window->renderer(), 0, 0);
    SDL_RenderSetViewport(window->renderer(), nullptr);
    std::vector<Uint32> shot(static_cast<std::size_t>(w * h));
    SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), w * 4);
    SDL_RenderSetLogicalSize(window->renderer(), 1080, 1920);
    EXPECT_EQ(shot[480 * 1080 + 100] & 0xFFFFFF, 0x336699u) << "left of the canvas";
    EXPECT_EQ(shot[480 * 1080 + 1000] & 0xFFFFFF, 0x336699u) << "right of the canvas";
    EXPECT_EQ(shot[480 * 1080 + 540] & 0xFFFFFF, 0x336699u) << "canvas";

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(window->window());
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 270 + 135;  // a quarter across the canvas, a quarter down
    press.button.y = 240;
    SDL_PushEvent(&press);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.windowID = SDL_GetWindowID(window->window());
    finger.tfinger.x = 0.75f;  // the right edge of the canvas
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event got{};
    ASSERT_EQ(SDL_PollEvent(&got), 1);
    ASSERT_EQ(got.type, SDL_MOUSEBUTTONDOWN);
    const eng::Vec2 mouse = sdl::DesktopWindow::MouseToCanvas(static_cast<float>(got.button.x), static_cast<float>(got.button.y));
    EXPECT_NEAR(mouse.x, 270, 2);
    EXPECT_NEAR(mouse.y, 1920 - 480, 2);
    ASSERT_EQ(SDL_PollEvent(&got), 1);
    ASSERT_EQ(got.type, SDL_FINGERDOWN);
    const eng::Vec2 touch = sdl::DesktopWindow::FingerToCanvas(got.tfinger.x, got.tfinger.y);
    EXPECT_NEAR(touch.x, 1080, 2);
    EXPECT_NEAR(touch.y, 1920 * 0.75f, 2);
}

// On the software renderer a paint draws only what changed, unless the window's picture may be
// gone: a new window size, a new canvas, or a request to repaint everything.
TEST_F(PainterTest, RepaintsWhollyOnlyWhenThePictureMayBeGone) {
    sdl::Painter painter(window->renderer(), log, {});
    // The smaller counts below hold only for a painter that keeps the previous picture and draws
    // the changes.
    ASSERT_TRUE(painter.partial());
    common::DrawList list;
    list.background = {0.2f, 0.4f, 0.6f, 1};
    list.items = {Box(100, 100, 200, 200, {1, 0, 0, 1}), Box(600, 1200, 200, 200, {0, 1, 0, 1})};
    const long whole = 540L * 960L;
    Paint(painter, list);
    EXPECT_EQ(painter.lastPaintedPixels(), whole) << "the first paint";

    list.items[1].x = 640;  // the green box moves
    Paint(painter, list);
    EXPECT_GT(painter.lastPaintedPixels(), 0);
    // The box is 100 × 100 pixels and moves 20. Even its old and new places counted apart are
    // 20000 pixels, under the limit of 518400 / 20 = 25920.
    EXPECT_LT(painter.lastPaintedPixels(), whole / 20) << "a moved box";
    EXPECT_RGB(At(630, 1300), 51, 102, 153);  // where it was
    EXPECT_RGB(At(830, 1300), 0, 255, 0);     // where it is
    EXPECT_RGB(At(200, 200), 255, 0, 0);      // the red one, untouched

    Paint(painter, list);
    EXPECT_EQ(painter.lastPaintedPixels(), 0) << "nothing changed";
    painter.RepaintAll();
    Paint(painter, list);
    EXPECT_EQ(painter.lastPaintedPixels(), whole) << "asked for";

    common::DrawList landscape = list;
    landscape.canvas = {1920, 1080};
    // The list and the window must agree on the canvas. The window is still 540×960, and the count
    // is still all of it, so the bars around the landscape canvas are painted anew as well.
    window->SetCanvas(landscape.canvas);
    Paint(painter, landscape);
    EXPECT_EQ(painter.lastPaintedPixels(), whole) << "a new canvas";

    // The painter is not told of the new size and must notice it in the next paint.
    SDL_SetWindowSize(window->window(), 600, 400);
    SDL_PumpEvents();
    Paint(painter, landscape);
    EXPECT_EQ(painter.lastPaintedPixels(), 600L * 400L) << "a new window size";
}

// On the software renderer a turned picture is turned straight onto the window. That must show
// what the renderer's copy of a turned picture shows, pixel for pixel: in a window without bars
// and in letterboxed ones, turning a step (a partial paint), and cut by the clip of a change
// beside it, for a picture of soft edges and colours like the menu's star.
TEST_F(PainterTest, APictureTurnedStraightOntoTheWindowShowsWhatTheRenderersCopyShows) {
    SDL_Surface* glow = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 31.5 is the middle of 64 pixels numbered 0 to 63. Within 18 of it the picture is
            // solid, beyond 31 clear, and between them alpha falls evenly: at 24.5 it is 255 × 6.5
            // / 13, cut to 127.
            const double d = std::hypot(x - 31.5, y - 31.5);
            const Uint8 a = d > 31 ? 0 : d < 18 ? 255 : static_cast<Uint8>(255 * (31 - d) / 13);
            static_cast<Uint32*>(glow->pixels)[y * glow->pitch / 4 + x] =
                SDL_MapRGBA(glow->format, static_cast<Uint8>(255 - 3 * y), static_cast<Uint8>(4 * x), 90, a);
        }
    const auto file = dir / "glow.png";
    ASSERT_EQ(IMG_SavePNG(glow, file.string().c_str()), 0);
    SDL_FreeSurface(glow);
    const eng::SpriteAsset picture{"glow", file, 64, 64};

    DrawItem star = Box(300, 500, 260, 260, {1, 1, 1, 1});
    star.sprite = &picture;
    const DrawItem beside = Box(520, 700, 120, 120, {0.9f, 0.2f, 0.1f, 1});
    // The order matters: one painter shows all four in turn, so each after the first is painted as
    // a change from the one before. The star is copied into each list, so later angles leave
    // earlier frames alone.
    std::vector<common::DrawList> frames(4);
    for (common::DrawList& list : frames) list.background = {0.2f, 0.4f, 0.6f, 1};
    star.angle = 10;
    frames[0].items = {star};
    star.angle = 11;  // a step
    frames[1].items = {star};
    frames[2].items = {star, beside};  // a change over the star's corner: the star drawn cut
    star.angle = 203.5f;
    frames[3].items = {star, beside};

    // No bars; bars at a scale of exactly one half; and bars at a scale that is no round number,
    // 1333 / 1920 = 0.694.
    for (const SDL_Point size : {SDL_Point{540, 960}, SDL_Point{1080, 960}, SDL_Point{777, 1333}}) {
        SDL_SetWindowSize(window->window(), size.x, size.y);
        SDL_PumpEvents();
        // Indexed by `straight`: [1] holds the frames turned onto the window, [0] those made
        // through the renderer's copy.
        std::vector<std::vector<Uint32>> shown[2];
        long laid = 0;
        for (const bool straight : {true, false}) {
            // A new painter for each way, so nothing kept from one run can reach the other and
            // both start with a whole paint.
            sdl::Painter painter(window->renderer(), log, {});
            // Asked before the setting is changed, while the answer still tells what the painter
            // chose for this renderer.
            if (straight && !painter.laysTurnedOnWindow()) GTEST_SKIP() << "SDL blends another way here: always copied";
            painter.LayTurnedOnWindow(straight);
            for (const common::DrawList& list : frames) {
                Paint(painter, list);
                shown[straight].push_back(pixels);
            }
            if (straight) laid = painter.turnedOntoWindow();
        }
        // Without this count a painter that quietly fell back to copying would compare copies with
        // copies and pass. Four are expected, the third frame included, where the star itself did
        // not change.
        EXPECT_EQ(laid, static_cast<long>(frames.size())) << size.x << "x" << size.y << ": every paint turned the star straight on";
        for (std::size_t f = 0; f < frames.size(); ++f) {
            long differ = 0;
            // Exact comparison with no tolerance, unlike EXPECT_RGB: a single level of difference
            // in one channel counts.
            for (std::size_t i = 0; i < shown[0][f].size(); ++i) differ += shown[0][f][i] != shown[1][f][i];
            EXPECT_EQ(differ, 0) << size.x << "x" << size.y << ", paint " << f;
        }
    }
}

}  // namespace
#endif
