// The ads as every window backend draws them: what the draw list shows from the network's
// snapshot, when the picture counts as changed, and how an ad's words are fitted into their box.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "AdScreens.h"
#include "platform/common/AdLayout.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/PortraitFrame.h"
#include "platform/common/TextFit.h"

namespace {

using namespace eng;
using namespace adtest;

// Runs AddAdItems on a list that already holds one item and returns just what was added, so
// items.front() in the tests is the first thing the ad drew. The result is a copy that a test must
// keep in a variable before it takes pointers into it.
std::vector<DrawItem> AdItems(const AdScreen& screen, const SpriteAsset* picture = nullptr) {
    common::DrawList list;
    DrawItem scene;  // something of the game's, which every ad must go on top of
    scene.color = {0.5f, 0.5f, 0.5f, 1};
    scene.w = scene.h = 10;
    list.items.push_back(scene);
    common::AddAdItems(screen, picture, list);
    EXPECT_EQ(list.items.front().color, scene.color) << "the scene's items stay first, under the ads";
    return {list.items.begin() + 1, list.items.end()};
}

// Starts from an empty list and passes no picture, so two hashes can differ only through the
// snapshot.
std::uint64_t HashOf(const AdScreen& screen) {
    common::DrawList list;
    common::AddAdItems(screen, nullptr, list);
    return common::HashDrawList(list);
}

TEST(AdOverlay, NothingIsDrawnUnlessTheSnapshotShowsAnAd) {
    EXPECT_TRUE(AdItems(AdScreen{}).empty());
    AdScreen waiting = Banner("");
    waiting.bannerLoaded = false;  // shown, but its load has not been answered
    EXPECT_TRUE(AdItems(waiting).empty());
}

TEST(AdOverlay, TheBannerIsABrightStripCentredOnTheBottomEdgeWithItsWordsAndAMark) {
    const std::vector<DrawItem> items = AdItems(Banner("cellfall: one cell walks, the rows fall"));
    ASSERT_FALSE(items.empty());
    const DrawItem& strip = items.front();
    EXPECT_EQ(strip.kind, DrawKind::Picture);
    EXPECT_EQ(strip.sprite, nullptr);
    // Centre (540, 30) with y up is the renderer's top-left (306, 1860).
    EXPECT_FLOAT_EQ(strip.x, 306);
    // Half of the 468 by 60 size is taken off the centre: 540 - 234 = 306 across, and 1920 - 30 -
    // 30 = 1860 once y is turned to run down.
    EXPECT_FLOAT_EQ(strip.y, 1860);
    EXPECT_FLOAT_EQ(strip.w, 468);
    EXPECT_FLOAT_EQ(strip.h, 60);
    EXPECT_GT(strip.color.r + strip.color.g + strip.color.b, 2.0f) << "a bright strip";
    EXPECT_EQ(strip.color.a, 1.0f);
    for (const char* words : {"cellfall: one cell walks, the rows fall", "Ad"}) {
        const DrawItem* text = TextItem(items, words);
        ASSERT_NE(text, nullptr) << words;
        EXPECT_TRUE(Inside(*text, strip)) << words;
    }
}

TEST(AdOverlay, ABannerGoesWhereTheSnapshotPutsIt) {
    struct Case {
        AdPosition position;
        AdSize size;
        float x, y;  // expected top-left, renderer coordinates
    };
    // The corners follow from the 1080 by 1920 canvas and the size. A full banner at the top
    // starts at (1080 - 468) / 2 = 306. A 320 by 50 banner starts at 1080 - 320 = 760 and 1920 -
    // 50 = 1870 in the bottom right corner, and at 380 and 935 in the centre.
    const std::vector<Case> cases = {
        {AdPosition::Top, AdSize::FullBanner(), 306, 0},
        {AdPosition::BottomRight, AdSize::Banner(), 760, 1870},
        {AdPosition::TopLeft, AdSize::LargeBanner(), 0, 0},
        {AdPosition::Center, AdSize::Banner(), 380, 935},
        {AdPosition::Bottom, AdSize{0, 0}, 306, 1860},  // no size given: the full banner
    };
    for (const Case& c : cases) {
        AdScreen s = Banner("words");
        s.bannerPosition = c.position;
        s.bannerSize = c.size;
        const DrawItem strip = AdItems(s).front();
        EXPECT_FLOAT_EQ(strip.x, c.x) << static_cast<int>(c.position);
        EXPECT_FLOAT_EQ(strip.y, c.y) << static_cast<int>(c.position);
    }
}

TEST(AdOverlay, AFullScreenAdDimsTheCanvasAndHidesTheBannerUnderTheCard) {
    const SpriteAsset picture{"cellfall", "/nowhere/cellfall.png", 256, 256};
    AdScreen s = Banner("banner words");
    s.fullScreen = FullScreenAd::Interstitial;
    s.fullScreenText = "Hold a piece aside with the hold button";
    const std::vector<DrawItem> items = AdItems(s, &picture);

    const auto dim = std::find_if(items.begin(), items.end(), [](const DrawItem& i) { return i.w == 1080 && i.h == 1920; });
    ASSERT_NE(dim, items.end()) << "a box over the whole canvas";
    EXPECT_EQ(dim->x, 0);
    EXPECT_EQ(dim->y, 0);
    EXPECT_GT(dim->color.a, 0.5f);
    EXPECT_LT(dim->color.a, 1.0f) << "the game shows dimmed through it";
    EXPECT_LT(dim->color.r + dim->color.g + dim->color.b, 0.3f);
    EXPECT_EQ(TextItem(items, "banner words"), nullptr) << "no banner strip while the ad covers the game";
    EXPECT_EQ(dim, items.begin()) << "the dim comes first: nothing of the banner under it";

    const auto shown = std::find_if(items.begin(), items.end(), [&](const DrawItem& i) { return i.sprite == &picture; });
    ASSERT_NE(shown, items.end()) << "the card shows the picture it was given";
    EXPECT_GT(shown, dim);
    const DrawItem* words = TextItem(items, s.fullScreenText);
    ASSERT_NE(words, nullptr);
    EXPECT_GT(words, &*dim);
    EXPECT_GE(words->fontSize, 40) << "a big card's big words";

    const DrawItem* cross = TextItem(items, "\xC3\x97");
    ASSERT_NE(cross, nullptr) << "the close button";
    EXPECT_EQ(cross, &items.back()) << "nothing covers the close button";
    // Drawn where its presses land, in the card's top right corner.
    const common::CanvasBox close = common::AdCardLayout::Close(), card = common::AdCardLayout::Card();
    EXPECT_EQ(common::FullScreenAdSpotAt({cross->x + cross->w / 2, 1920 - (cross->y + cross->h / 2)}), common::AdSpot::Close);
    EXPECT_GT(close.centre.x, card.centre.x);
    EXPECT_GT(close.centre.y, card.centre.y);
    EXPECT_EQ(common::RewardLine(s), "");
    for (const DrawItem& item : items) EXPECT_EQ(item.text.find("Reward"), std::string::npos) << "an interstitial has no countdown";
}

// The ad is laid out once, for the portrait canvas, and PortraitFrame moves the finished items
// onto the wide one. Presses go the other way through FromCanvas, so both directions must use the
// same scale and offset.
TEST(AdOverlay, OnALandscapeCanvasTheAdShowsInAPortraitColumnAndPressesLandOnWhatIsDrawn) {
    AdScreen s = Banner("banner words");
    s.fullScreen = FullScreenAd::Interstitial;
    s.fullScreenText = "Hold a piece aside";
    common::DrawList portrait;
    common::AddAdItems(s, nullptr, portrait);
    common::DrawList wide;
    wide.canvas = {1920, 1080};
    const common::PortraitFrame frame(wide.canvas);
    frame.Append(portrait, wide);
    // The frame may move and scale items but not drop or add any.
    ASSERT_EQ(wide.items.size(), portrait.items.size());

    // The dim covers the whole wide canvas; everything else fits a full-height column in the middle.
    const auto dim = std::find_if(wide.items.begin(), wide.items.end(), [](const DrawItem& i) { return i.w == 1920 && i.h == 1080; });
    ASSERT_NE(dim, wide.items.end());
    for (const DrawItem& item : wide.items) {
        if (&item == &*dim) continue;
        // 0.5625 is 1080 / 1920, the scale that fits the portrait height into 1080. The column is
        // then 607.5 wide and runs from 656.25 to 1263.75; the 0.01 allows for float rounding.
        EXPECT_GE(item.x, (1920 - 1080 * 0.5625f) / 2 - 0.01f) << item.text;
        EXPECT_LE(item.x + item.w, (1920 + 1080 * 0.5625f) / 2 + 0.01f) << item.text;
        EXPECT_GE(item.y, -0.01f) << item.text;
        EXPECT_LE(item.y + item.h, 1080.01f) << item.text;
    }
    // The close button's middle, pressed on the wide canvas (y up), is the close button.
    const DrawItem* cross = TextItem(wide.items, "\xC3\x97");
    ASSERT_NE(cross, nullptr);
    const eng::Vec2 pressed{cross->x + cross->w / 2, 1080 - (cross->y + cross->h / 2)};
    EXPECT_EQ(common::FullScreenAdSpotAt(frame.FromCanvas(pressed)), common::AdSpot::Close);
    // x = 100 lies left of the column, so it maps to a point outside the portrait canvas and still
    // has to count as the backdrop.
    EXPECT_EQ(common::FullScreenAdSpotAt(frame.FromCanvas({100, 540})), common::AdSpot::Backdrop);
    EXPECT_LT(cross->fontSize, TextItem(portrait.items, "\xC3\x97")->fontSize);

    // On the portrait canvas the frame changes nothing.
    common::DrawList same;
    common::PortraitFrame(same.canvas).Append(portrait, same);
    EXPECT_EQ(common::HashDrawList(same), common::HashDrawList(portrait));
}

TEST(AdOverlay, ARewardedVideoCountsDownInWholeSecondsThenSaysTheRewardIsEarned) {
    struct Case {
        double countdown;
        bool earned;
        const char* line;
    };
    // Seconds are rounded up, so 2.3 reads 3 and 0.01 reads 1. A countdown of 0 still reads 1
    // until earned is set: the flag, not the clock, ends the wait.
    const std::vector<Case> cases = {
        {5, false, "Reward in 5\xE2\x80\xA6"},  {2.3, false, "Reward in 3\xE2\x80\xA6"},
        {3.0, false, "Reward in 3\xE2\x80\xA6"}, {0.01, false, "Reward in 1\xE2\x80\xA6"},
        {0, false, "Reward in 1\xE2\x80\xA6"},   {0, true, "Reward earned"},
    };
    for (const Case& c : cases) {
        const AdScreen s = FullScreen(FullScreenAd::Rewarded, "Rows glow before they go", c.countdown, c.earned);
        EXPECT_EQ(common::RewardLine(s), c.line) << c.countdown;
        const std::vector<DrawItem> items = AdItems(s);
        EXPECT_NE(TextItem(items, c.line), nullptr) << c.line;
        EXPECT_NE(TextItem(items, "\xC3\x97"), nullptr) << "the close button is there all along";
    }
}

// "How to walk a cell around a piece" shows the walk in the picture frame: three cells and a
// ringed fourth, which steps to the outlined place every half second of the countdown and is back
// at its start once the reward is earned.
TEST(AdOverlay, TheWalkVideoShowsTheCellWalkingInsteadOfAPicture) {
    const SpriteAsset icon{"cellfall", "/nowhere/cellfall.png", 256, 256};
    auto walkAt = [&](double countdown, bool earned = false) {
        AdScreen s = FullScreen(FullScreenAd::Rewarded, "How to walk a cell around a piece", countdown, earned);
        s.fullScreenPicture = AdPicture::CellWalk;
        return AdItems(s, &icon);
    };
    // The walking cell is known by having both an outline and a fill; the place it steps to has an
    // outline and no fill.
    auto walker = [](const std::vector<DrawItem>& items) {
        const auto it = std::find_if(items.begin(), items.end(), [](const DrawItem& d) { return d.outline.a > 0 && d.color.a > 0; });
        // No match gives an empty optional, and two empty ones compare equal, so the test first
        // asserts that both places were found.
        return it == items.end() ? std::optional<std::pair<float, float>>() : std::pair{it->x, it->y};
    };
    auto outlined = [](const std::vector<DrawItem>& items) {
        const auto it = std::find_if(items.begin(), items.end(), [](const DrawItem& d) { return d.outline.a > 0 && d.color.a == 0; });
        return it == items.end() ? std::optional<std::pair<float, float>>() : std::pair{it->x, it->y};
    };
    // 2.9 and 2.6 fall in the same half second, 2.5 to 3, and 2.4 in the next.
    const auto first = walkAt(2.9), same = walkAt(2.6), second = walkAt(2.4);
    for (const DrawItem& d : first) EXPECT_NE(d.sprite, &icon) << "no still picture in the frame";
    ASSERT_TRUE(walker(first));
    ASSERT_TRUE(outlined(first));
    EXPECT_EQ(walker(first), walker(same)) << "one place per half second";
    EXPECT_EQ(walker(second), outlined(first)) << "the cell steps onto the outline";
    EXPECT_NE(walker(second), walker(first));
    EXPECT_EQ(walker(walkAt(0, true)), walker(walkAt(3.0)));
    // Any other video keeps the app's picture.
    const auto other = AdItems(FullScreen(FullScreenAd::Rewarded, "Rows glow before they go", 2.9), &icon);
    EXPECT_TRUE(std::any_of(other.begin(), other.end(), [&](const DrawItem& d) { return d.sprite == &icon; }));
}

TEST(AdOverlay, ThePictureIsDrawnAgainOnlyWhenWhatTheAdShowsChanges) {
    // 2.9 and 2.1 both round up to 3 and must hash alike, so a backend needs no new picture
    // between them; 1.9 rounds up to 2 and must differ.
    const AdScreen early = FullScreen(FullScreenAd::Rewarded, "words", 2.9), late = FullScreen(FullScreenAd::Rewarded, "words", 2.1);
    EXPECT_EQ(HashOf(early), HashOf(late)) << "the same whole second";
    EXPECT_NE(HashOf(late), HashOf(FullScreen(FullScreenAd::Rewarded, "words", 1.9)));
    // The countdown is 0 on both sides, so the difference comes from the earned flag alone.
    EXPECT_NE(HashOf(FullScreen(FullScreenAd::Rewarded, "words", 0)), HashOf(FullScreen(FullScreenAd::Rewarded, "words", 0, true)));
    EXPECT_NE(HashOf(FullScreen(FullScreenAd::Interstitial, "words")), HashOf(FullScreen(FullScreenAd::Interstitial, "other words")));
    EXPECT_NE(HashOf(Banner("one")), HashOf(Banner("two")));
    EXPECT_NE(HashOf(AdScreen{}), HashOf(Banner("one")));
    AdScreen both = Banner("one");
    both.fullScreen = FullScreenAd::Interstitial;
    EXPECT_NE(HashOf(Banner("one")), HashOf(both));
}

TEST(TextFit, LongWordsWrapIntoTheBoxAndShortOnesKeepTheLargestSize) {
    // The numbers are the box's width and height, then the largest and the smallest size allowed.
    const common::FittedText shortText = common::FitText("Hi", 400, 200, 60, 20, true);
    EXPECT_EQ(shortText.text, "Hi");
    EXPECT_EQ(shortText.size, 60);

    const std::string words = "How to walk a cell around a piece";
    const common::FittedText fit = common::FitText(words, 400, 100, 60, 10, true);
    // A break takes the place of the space between two words, so turning breaks back into spaces
    // restores the sentence.
    EXPECT_EQ(Unwrapped(fit.text), words) << "every word kept, in order";
    EXPECT_LT(fit.size, 60);
    std::istringstream lines(fit.text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(common::EstimatedWidth(line, fit.size, true), 400) << line;
    // A line takes 1.17 times its size in height: three lines of size 28 would need 98.28 and just
    // fit into 100.
    EXPECT_LE(static_cast<float>(count) * fit.size * 1.17f, 100);

    // One word too long for any allowed size: the smallest size, and the word left whole.
    EXPECT_EQ(common::FitText("Unbreakablewordthatgoesonandon", 100, 100, 40, 20, false).size, 20);
    // A "×" counts as one glyph, not as its two bytes.
    EXPECT_FLOAT_EQ(common::EstimatedWidth("\xC3\x97", 10, false), common::EstimatedWidth("x", 10, false));
}

}  // namespace
