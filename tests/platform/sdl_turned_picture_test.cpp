// Pictures turned once for the software renderer: clockwise on screen, about the centre, in a
// box as large as the turned picture, with every colour kept where the turn is a quarter.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/TurnedPicture.h"

namespace {

struct Picture {
    SDL_Surface* s;
    explicit Picture(SDL_Surface* surface) : s(surface) {}
    ~Picture() { SDL_FreeSurface(s); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Uint32 At(int x, int y) const { return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]; }
};

constexpr Uint32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGrey = 0xFF808080;

// A 6×4 grey picture with a red top-left and a blue bottom-right corner.
SDL_Surface* Marked() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, kGrey);
    const SDL_Rect red{0, 0, 1, 1}, blue{5, 3, 1, 1};
    SDL_FillRect(s, &red, kRed);
    SDL_FillRect(s, &blue, kBlue);
    return s;
}

TEST(TurnedPicture, QuarterTurnsMoveEveryPixelClockwiseAboutTheCentre) {
    const Picture source(Marked());
    struct Case {
        float degrees;
        int w, h;          // the turned box
        int redX, redY;    // where the red corner goes
        int blueX, blueY;
    };
    // A quarter turn of 6×4 is 4×6, a column narrower and a row taller on each side.
    const Case cases[] = {{0, 6, 4, 0, 0, 5, 3}, {90, 4, 6, 3, 0, 0, 5}, {180, 6, 4, 5, 3, 0, 0}, {-90, 4, 6, 0, 5, 3, 0}};
    for (const Case& c : cases) {
        const Picture turned(sdl::TurnPicture(source.s, c.degrees));
        ASSERT_NE(turned.s, nullptr) << c.degrees;
        EXPECT_EQ(turned.s->w, c.w) << c.degrees;
        EXPECT_EQ(turned.s->h, c.h) << c.degrees;
        EXPECT_EQ(turned.At(c.redX, c.redY), kRed) << c.degrees;
        EXPECT_EQ(turned.At(c.blueX, c.blueY), kBlue) << c.degrees;
    }
}

TEST(TurnedPicture, AnEighthTurnGrowsTheBoxAndKeepsTheMiddle) {
    Picture square(SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(square.s, nullptr, kGrey);
    const Picture turned(sdl::TurnPicture(square.s, 45));
    ASSERT_NE(turned.s, nullptr);
    EXPECT_EQ(turned.s->w, 30);  // 20·√2 = 28.3, rounded up to keep the margins equal
    EXPECT_EQ(turned.s->h, 30);
    EXPECT_EQ(turned.At(15, 15), kGrey);
    EXPECT_EQ(turned.At(15, 2), kGrey);      // the top corner of the diamond
    EXPECT_EQ(turned.At(2, 2) >> 24, 0u);    // the box's corner, outside it
    EXPECT_EQ(sdl::TurnPicture(nullptr, 10), nullptr);
}

}  // namespace
#endif
