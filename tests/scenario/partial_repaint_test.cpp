// The software renderer repaints only what changed between frames. Played frame by frame beside
// a window that repaints everything, the window's picture must be the same, pixel for pixel, at
// every frame: moves, turns, drops, cleared rows, the lesson's labels, a pause, the menu's turning
// star, both layouts and a window size whose scale is not a round number.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CellScript.h"
#include "KeyScript.h"
#include "Scenario.h"
#include "engine/log/Log.h"
#include "support/SkipOrFailInCi.h"
#include "platform/common/DrawList.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "support/LabelFonts.h"

namespace {

struct Case {
    const char* name;
    const char* scene;
    int width, height;    // the window
    int screenW, screenH;  // what picks the layout
    long frames;
    bool lesson;  // the first game's lesson over the field
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A game that moves, turns, drops, clears two rows and pauses; the menu just runs.
std::string Script(const std::string& scene) {
    if (scene != "Game") return "";
    return scenario::RowBut(0, {4, 5}) + scenario::RowBut(1, {4, 5}) + "0 spawn ShapeO\n" +
           scenario::KeyTaps(20, {"Left", "Left", "Right", "Up", "Up", "Right"}) + scenario::KeyTaps(60, {"X"}) +
           scenario::KeyTaps(140, {"Left", "Left", "Left", "Up"}) + scenario::KeyTaps(170, {"X"}) +
           scenario::KeyTaps(260, {"P"}) + scenario::KeyTaps(300, {"P"});
}

struct Window {
    sdl::DesktopWindow window{"", false};
    sdl::Painter painter;
    Window(int w, int h, eng::Log& log) : painter(Make(window, w, h), log, test::LabelFonts()) {}
    static SDL_Renderer* Make(sdl::DesktopWindow& window, int w, int h) {
        SDL_SetWindowSize(window.window(), w, h);
        SDL_PumpEvents();  // the renderer takes the new size from the window event
        return window.renderer();
    }
    // The window's own picture: what it shows.
    std::vector<Uint8> Shown() const {
        SDL_Surface* s = SDL_GetWindowSurface(window.window());
        std::vector<Uint8> out;
        if (!s) return out;
        SDL_LockSurface(s);
        const auto* p = static_cast<const Uint8*>(s->pixels);
        const std::size_t row = static_cast<std::size_t>(s->w) * 4;
        for (int y = 0; y < s->h; ++y) out.insert(out.end(), p + y * s->pitch, p + y * s->pitch + row);
        SDL_UnlockSurface(s);
        return out;
    }
};

struct PartialRepaint : ::testing::TestWithParam<Case> {
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) SKIP_OR_FAIL_IN_CI("no dummy video: " << SDL_GetError());
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_P(PartialRepaint, ShowsWhatAWholeRepaintShowsAtEveryFrame) {
    const Case c = GetParam();
    auto o = scenario::WithEffects();
    o.scene = c.scene;
    o.screenWidth = c.screenW;
    o.screenHeight = c.screenH;
    if (!c.lesson) o.setStore.push_back({"lesson_done", 1});
    scenario::Game g(Script(c.scene), o);

    eng::Log log;
    Window partial(c.width, c.height, log), whole(c.width, c.height, log);
    ASSERT_TRUE(partial.painter.partial());
    const eng::SpriteAsset* particle = g.world().assets().Sprite("sprites/particle", g.world().log());

    long frames = 0, partialFrames = 0, paintedPixels = 0, wholePixels = 0;
    std::uint64_t shown = 0;
    for (long f = 1; f <= c.frames; ++f) {
        g.To(f);
        common::DrawList list = common::BuildDrawList(g.world(), particle);
        const std::uint64_t hash = common::HashDrawList(list);
        if (f > 1 && hash == shown) continue;  // as the window does: an unchanged picture is not painted
        shown = hash;
        for (Window* w : {&partial, &whole}) w->window.SetCanvas(list.canvas);
        whole.painter.RepaintAll();
        partial.painter.Paint(list);
        whole.painter.Paint(list);
        ++frames;
        if (partial.painter.lastPaintedPixels() < whole.painter.lastPaintedPixels()) ++partialFrames;
        paintedPixels += partial.painter.lastPaintedPixels();
        wholePixels += whole.painter.lastPaintedPixels();
        const std::vector<Uint8> a = partial.Shown(), b = whole.Shown();
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        if (a != b) {
            long differ = 0;
            for (std::size_t i = 0; i < a.size(); i += 4) differ += std::memcmp(&a[i], &b[i], 4) != 0;
            FAIL() << c.name << ": frame " << f << ": " << differ << " pixels differ from a whole repaint";
        }
    }
    // The test means something only if most paints were partial, and cheaper.
    EXPECT_GT(frames, 10);
    EXPECT_GT(partialFrames * 2, frames) << partialFrames << " of " << frames << " paints were partial";
    EXPECT_LT(paintedPixels * 2, wholePixels);
    std::printf("%s: %ld paints, %ld partial, %.1f %% of the pixels a whole repaint draws\n", c.name, frames, partialFrames,
                100.0 * static_cast<double>(paintedPixels) / static_cast<double>(wholePixels));
}

INSTANTIATE_TEST_SUITE_P(Frames, PartialRepaint,
                         ::testing::Values(Case{"game_portrait", "Game", 540, 960, 1080, 1920, 420, false},
                                           Case{"game_lesson_odd_size", "Game", 611, 1003, 1080, 1920, 200, true},
                                           Case{"game_landscape", "Game", 1280, 720, 1920, 1080, 420, false},
                                           Case{"menu_star", "Menu", 540, 960, 1080, 1920, 240, false},
                                           Case{"menu_landscape", "Menu", 1280, 720, 1920, 1080, 240, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
#endif
