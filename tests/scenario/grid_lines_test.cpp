// The field as the window paints it at small window sizes: every cell's border shows, in every
// column and every row, however few pixels a cell gets.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Scenario.h"
#include "engine/log/Log.h"
#include "support/SkipOrFailInCi.h"
#include "engine/ui/Ui.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/common/DrawList.h"
#include "platform/sdl/Painter.h"

namespace {

struct GridLines : ::testing::TestWithParam<std::pair<int, int>> {
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) SKIP_OR_FAIL_IN_CI("no dummy video: " << SDL_GetError());
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_P(GridLines, EveryCellOfTheEmptyFieldShowsItsBorder) {
    const auto [width, height] = GetParam();
    // An empty field: no piece yet in the first frame, nothing but the grid in the middle rows.
    auto o = scenario::WithEffects();
    o.setStore.push_back({"lesson_done", 1});  // nothing over the field
    scenario::Game g("", o);
    g.To(1);
    const auto* cam = g.world().FindComponent<eng::Camera>();
    ASSERT_NE(cam, nullptr);

    eng::Log log;
    sdl::DesktopWindow window("", false);
    SDL_SetWindowSize(window.window(), width, height);
    SDL_PumpEvents();  // the renderer takes the new size from the window event
    SDL_RenderSetLogicalSize(window.renderer(), static_cast<int>(eng::kCanvasWidth), static_cast<int>(eng::kCanvasHeight));
    sdl::Painter painter(window.renderer(), log, {});
    painter.Paint(common::BuildDrawList(g.world(), nullptr));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window.renderer(), &w, &h);
    ASSERT_EQ(w, width);
    // Where the canvas lies in the window; then the whole window is read, bars and all (a read
    // through the logical size would give the canvas's viewport only).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(window.renderer(), 0, 0, &x0, &y0);
    SDL_RenderLogicalToWindow(window.renderer(), eng::kCanvasWidth, eng::kCanvasHeight, &x1, &y1);
    SDL_RenderSetLogicalSize(window.renderer(), 0, 0);
    std::vector<Uint32> pixels(static_cast<std::size_t>(w * h));
    if (const char* keep = std::getenv("CELLFALL_GRID_SHOT")) {
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
        SDL_SaveBMP(shot, (std::string(keep) + std::to_string(width) + ".bmp").c_str());
        SDL_FreeSurface(shot);
    }
    SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);

    auto brightness = [&](int px, int py) {
        const Uint32 p = pixels[static_cast<std::size_t>(std::clamp(py, 0, h - 1) * w + std::clamp(px, 0, w - 1))];
        return static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) + static_cast<int>(p & 0xFF);
    };
    auto toPixel = [&](float wx, float wy) {
        const eng::Vec2 c = cam->WorldToCanvas({wx, wy, 0});
        const float sx = static_cast<float>(x1 - x0) / eng::kCanvasWidth, sy = static_cast<float>(y1 - y0) / eng::kCanvasHeight;
        return std::pair<int, int>{x0 + static_cast<int>(std::floor(c.x * sx)),
                                   y0 + static_cast<int>(std::floor((eng::kCanvasHeight - c.y) * sy))};
    };
    // The brightest pixel on a border between two cells stands out from both cells' insides.
    auto showsBorder = [&](float wx, float wy, bool vertical) {
        const auto [sx, sy] = toPixel(wx, wy);
        int line = 0;
        for (int d = -1; d <= 1; ++d) line = std::max(line, vertical ? brightness(sx + d, sy) : brightness(sx, sy + d));
        const auto [ax, ay] = vertical ? toPixel(wx - 0.5f, wy) : toPixel(wx, wy - 0.5f);
        const auto [bx, by] = vertical ? toPixel(wx + 0.5f, wy) : toPixel(wx, wy + 0.5f);
        return line >= std::max(brightness(ax, ay), brightness(bx, by)) + 24;
    };
    for (int row : {5, 10, 15}) {
        for (int x = 0; x < 9; ++x)
            EXPECT_TRUE(showsBorder(static_cast<float>(x) + 0.5f, static_cast<float>(row), true))
                << "no line between columns " << x << " and " << x + 1 << " in row " << row << " at pixel " << toPixel(static_cast<float>(x) + 0.5f, static_cast<float>(row)).first << "," << toPixel(static_cast<float>(x) + 0.5f, static_cast<float>(row)).second;
    }
    for (int col : {2, 5, 8}) {
        for (int y = 2; y < 20; ++y)
            EXPECT_TRUE(showsBorder(static_cast<float>(col), static_cast<float>(y) + 0.5f, false))
                << "no line between rows " << y << " and " << y + 1 << " in column " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(SmallWindows, GridLines,
                         ::testing::Values(std::pair{540, 960}, std::pair{405, 720}, std::pair{300, 500}));

}  // namespace
#endif
