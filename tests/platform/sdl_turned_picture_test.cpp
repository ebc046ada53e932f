// Pictures turned once for the software renderer: clockwise on screen, about the centre, in a
// box as large as the turned picture, with every colour kept where the turn is a quarter.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <random>
#include <vector>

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

// At any angle: solid wherever a pixel's centre turned back lies a pixel inside the source,
// clear wherever it lies more than a pixel outside, never solid outside at all; and turned into pixels of one's own, the
// same picture, with nothing written past its size.
TEST(TurnedPicture, AnyTurnFillsTheTurnedBoxAndTurnsIntoPixelsOfOnesOwnAlike) {
    constexpr int kW = 24, kH = 10;
    Picture source(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(source.s, nullptr, kGrey);
    const SDL_Point most = sdl::MostTurnedSize(kW, kH);
    for (const float degrees : {1.0f, 7.0f, 12.0f, 33.0f, 45.0f, 89.0f, 91.0f, 135.0f, 181.0f, 269.0f, 300.0f, 359.0f, -17.0f}) {
        SCOPED_TRACE(degrees);
        const Picture turned(sdl::TurnPicture(source.s, degrees));
        ASSERT_NE(turned.s, nullptr);
        const SDL_Point size = sdl::TurnedSize(kW, kH, degrees);
        ASSERT_EQ(turned.s->w, size.x);
        ASSERT_EQ(turned.s->h, size.y);
        ASSERT_LE(size.x, most.x);
        ASSERT_LE(size.y, most.y);
        const double turn = degrees * M_PI / 180, c = std::cos(turn), s = std::sin(turn);
        long solid = 0, wrong = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const double dx = x + 0.5 - size.x / 2.0, dy = y + 0.5 - size.y / 2.0;
                const double u = dx * c + dy * s + kW / 2.0, v = -dx * s + dy * c + kH / 2.0;
                const Uint32 p = turned.At(x, y);
                if (u >= 1 && u <= kW - 1 && v >= 1 && v <= kH - 1) {
                    ++solid;
                    wrong += p != kGrey;
                } else if (u < -1 || u > kW + 1 || v < -1 || v > kH + 1) {
                    wrong += p != 0;
                } else if (u < -0.1 || u > kW + 0.1 || v < -0.1 || v > kH + 0.1) {
                    wrong += (p >> 24) == 0xFF;  // past the edge: blended with clear at most
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(solid, (kW - 2) * (kH - 2) * 9 / 10);

        constexpr Uint32 kUntouched = 0x12345678;
        std::vector<Uint32> mine(static_cast<std::size_t>(most.x * most.y), kUntouched);
        ASSERT_TRUE(sdl::TurnPictureInto(source.s, degrees, mine.data(), most.x));
        long differ = 0, written = 0;
        for (int y = 0; y < most.y; ++y)
            for (int x = 0; x < most.x; ++x) {
                const Uint32 p = mine[static_cast<std::size_t>(y * most.x + x)];
                if (x < size.x && y < size.y) differ += p != turned.At(x, y);
                else written += p != kUntouched;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(written, 0);
    }
    Uint32 pixel = 0;
    EXPECT_FALSE(sdl::TurnPictureInto(nullptr, 10, &pixel, 1));
}

// The fast turn mixes several pixels at once: on a picture of random colours and alpha, of odd
// sizes, and at every half degree the draw list may give (and a few others), it must give the
// one-at-a-time turn's pixels exactly, margins included.
TEST(TurnedPicture, TheFastTurnGivesThePortableTurnsVeryPixels) {
    std::mt19937 random(11);
    for (const SDL_Point size : {SDL_Point{37, 23}, SDL_Point{64, 64}, SDL_Point{2, 9}, SDL_Point{1, 1}}) {
        Picture source(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) static_cast<Uint32*>(source.s->pixels)[y * source.s->pitch / 4 + x] = random();
        const SDL_Point most = sdl::MostTurnedSize(size.x, size.y);
        std::vector<float> angles;
        for (int d = -720; d <= 720; ++d) angles.push_back(static_cast<float>(d) / 2);
        for (const float odd : {0.5f, 12.25f, 44.9f, -133.3f}) angles.push_back(odd);
        long differ = 0;
        for (const float degrees : angles) {
            std::vector<Uint32> fast(static_cast<std::size_t>(most.x * most.y), 1), portable(fast.size(), 2);
            ASSERT_TRUE(sdl::TurnPictureInto(source.s, degrees, fast.data(), most.x, sdl::TurnMethod::Fastest));
            ASSERT_TRUE(sdl::TurnPictureInto(source.s, degrees, portable.data(), most.x, sdl::TurnMethod::Portable));
            const SDL_Point turned = sdl::TurnedSize(size.x, size.y, degrees);
            for (int y = 0; y < turned.y; ++y)
                for (int x = 0; x < turned.x; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * most.x + x);
                    if (fast[i] != portable[i]) {
                        if (differ == 0) ADD_FAILURE() << size.x << "x" << size.y << " at " << degrees << " degrees: pixel " << x << "," << y;
                        ++differ;
                    }
                }
        }
        EXPECT_EQ(differ, 0) << size.x << "x" << size.y;
    }
}

// Turned and laid on in one pass, a picture gives exactly what turning it into a picture of its
// own and copying that with SDL's blend gives: clear, opaque and partly clear pixels, on targets
// with and without alpha over random colours, at the menu star's sort of angles and others, half
// off the target and cut by clips.
TEST(TurnedPicture, LaidOnInOnePassItGivesWhatSdlsBlendOfTheTurnedPictureGives) {
    if (!SDL_HasMMX()) GTEST_SKIP() << "SDL blends with another rounding where it has no MMX";
    std::mt19937 random(5);
    const auto fill = [&random](SDL_Surface* s, bool mixedAlpha) {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 v = random();
                if (mixedAlpha) {
                    const Uint32 pick = random() % 3;  // clear, opaque or between
                    v = pick == 0 ? (v & 0x00FFFFFF) : pick == 1 ? (v | 0xFF000000) : v;
                    if (y < s->h / 4) v = 0x80FFC040;  // a band of one colour, as most of a real picture
                }
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = v;
            }
    };
    const Picture source(SDL_CreateRGBSurfaceWithFormat(0, 31, 26, 32, SDL_PIXELFORMAT_ARGB8888));
    fill(source.s, true);
    struct Case {
        float degrees;
        int x, y;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {1, 10, 12, {0, 0, 80, 60}},    {-37, 3, 4, {0, 0, 80, 60}},     {90, 50, 30, {0, 0, 80, 60}},
        {200.5f, -9, -7, {0, 0, 80, 60}}, {45, 60, 40, {0, 0, 80, 60}},  {12, 20, 15, {25, 18, 13, 9}},
        {-300, 20, 15, {0, 30, 80, 2}},  {7, 20, 15, {70, 50, 5, 5}},
    };
    for (const SDL_PixelFormatEnum format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (const Case& c : cases) {
            const Picture ours(SDL_CreateRGBSurfaceWithFormat(0, 80, 60, 32, format));
            fill(ours.s, false);
            const Picture sdls(SDL_ConvertSurfaceFormat(ours.s, format, 0));
            ASSERT_TRUE(sdl::BlendTurnedPicture(source.s, c.degrees, ours.s, c.x, c.y, c.clip)) << c.degrees;
            const Picture turned(sdl::TurnPicture(source.s, c.degrees));
            SDL_SetSurfaceBlendMode(turned.s, SDL_BLENDMODE_BLEND);
            SDL_SetClipRect(sdls.s, &c.clip);
            SDL_Rect at{c.x, c.y, 0, 0};
            ASSERT_EQ(SDL_BlitSurface(turned.s, nullptr, sdls.s, &at), 0);
            long differ = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 80; ++x)
                    if (ours.At(x, y) != sdls.At(x, y)) {
                        if (differ == 0)
                            ADD_FAILURE() << SDL_GetPixelFormatName(format) << " at " << c.degrees << " degrees: pixel " << x << ","
                                          << y << " is " << std::hex << ours.At(x, y) << ", SDL's " << sdls.At(x, y);
                        ++differ;
                    }
            EXPECT_EQ(differ, 0) << SDL_GetPixelFormatName(format) << " at " << c.degrees << " degrees";
        }
    }
    // A target it cannot blend into is left as it was.
    const Picture small(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565));
    SDL_FillRect(small.s, nullptr, 0x1234);
    EXPECT_FALSE(sdl::BlendTurnedPicture(source.s, 10, small.s, 0, 0, {0, 0, 8, 8}));
    EXPECT_EQ(static_cast<const Uint16*>(small.s->pixels)[0], 0x1234);
}

}  // namespace
#endif
