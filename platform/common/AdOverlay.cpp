#include "platform/common/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "platform/common/AdLayout.h"
#include "platform/common/PortraitFrame.h"
#include "platform/common/TextFit.h"

namespace common {
namespace {

// A house ad look of our own: warm and bright, so a banner never passes for part of the game.
constexpr eng::Color kStrip{1.0f, 0.84f, 0.26f, 1};
constexpr eng::Color kInk{0.09f, 0.09f, 0.14f, 1};
constexpr eng::Color kDim{0.01f, 0.02f, 0.06f, 0.78f};
constexpr eng::Color kCardEdge{1.0f, 0.84f, 0.26f, 1};
constexpr eng::Color kCardFace{0.97f, 0.96f, 0.92f, 1};
constexpr eng::Color kPictureBack{0.09f, 0.11f, 0.2f, 1};
constexpr eng::Color kCloseFace{0.16f, 0.16f, 0.22f, 0.92f};
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kRewardWaiting{0.35f, 0.35f, 0.42f, 1};
constexpr eng::Color kRewardEarned{0.12f, 0.55f, 0.25f, 1};
constexpr eng::Color kFooter{0.5f, 0.5f, 0.56f, 1};
// The walk's cells in the game's own colours (the menu demo's piece).
constexpr eng::Color kAnchorCell{0.902f, 0.624f, 0.0f, 1};
constexpr eng::Color kWalkerCell{0.8f, 0.475f, 0.655f, 1};
constexpr eng::Color kWalkNext{1, 1, 1, 0.6f};

DrawItem Box(const CanvasBox& box, eng::Color colour, const eng::SpriteAsset* sprite = nullptr) {
    DrawItem item;
    item.sprite = sprite;
    item.color = colour;
    item.x = box.centre.x - box.size.x / 2;
    item.y = eng::kCanvasHeight - box.centre.y - box.size.y / 2;
    item.w = box.size.x;
    item.h = box.size.y;
    return item;
}

DrawItem Words(const CanvasBox& box, eng::Color colour, std::string text, float size, bool bold,
               TextAlign align = TextAlign::Center) {
    DrawItem item = Box(box, colour);
    item.kind = DrawKind::Text;
    item.text = std::move(text);
    item.fontSize = size;
    item.bold = bold;
    item.align = align;
    return item;
}

CanvasBox Grown(const CanvasBox& box, float by) { return {box.centre, {box.size.x + 2 * by, box.size.y + 2 * by}}; }

// An empty strip while the banner waits for its ad would be a hole over the game's buttons. Under
// a full-screen ad the strip is not drawn: the video has the screen to itself, and the banner
// (still shown as far as the game knows) comes back when the video closes.
bool ShowsBanner(const eng::AdScreen& screen) {
    return screen.banner && screen.bannerLoaded && screen.fullScreen == eng::FullScreenAd::None;
}

void AddBanner(const eng::AdScreen& screen, DrawList& list) {
    const CanvasBox strip = BannerBox(screen.bannerSize, screen.bannerPosition);
    list.items.push_back(Box(strip, kStrip));
    // The mark stays readable at any banner size: a fixed share of the strip's height.
    const float markH = std::round(strip.size.y * 0.45f);
    const float markW = std::round(markH * 1.6f);
    const float left = strip.centre.x - strip.size.x / 2, top = strip.centre.y + strip.size.y / 2;
    const CanvasBox mark{{left + 6 + markW / 2, top - 6 - markH / 2}, {markW, markH}};
    list.items.push_back(Box(mark, kInk));
    list.items.push_back(Words(mark, kStrip, "Ad", std::round(markH * 0.7f), true));
    // The words take the rest of the strip, right of the mark.
    const float textLeft = left + 12 + markW, right = strip.centre.x + strip.size.x / 2 - 8;
    const CanvasBox words{{(textLeft + right) / 2, strip.centre.y}, {right - textLeft, strip.size.y - 6}};
    const FittedText fit = FitText(screen.bannerText, words.size.x, words.size.y, strip.size.y * 0.42f, 12, true);
    if (!fit.text.empty()) list.items.push_back(Words(words, kInk, fit.text, fit.size, true));
}

// The walk as the game plays it: three fixed cells, and a ringed fourth that steps round them one
// place every half second of the video, with a faint outline where it goes next. The places are
// whole half seconds of the countdown, so the picture changes only when the cell steps.
void AddCellWalk(const CanvasBox& frame, const eng::AdScreen& screen, DrawList& list) {
    struct Place {
        int x, y;
    };
    static constexpr Place kAnchors[] = {{0, 0}, {0, 1}, {1, 1}};
    static constexpr Place kWalk[] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 2}, {1, 2}, {2, 1}};
    constexpr int kPlaces = static_cast<int>(std::size(kWalk));
    const int steps = screen.rewardEarned ? 0 : static_cast<int>(std::floor(screen.rewardCountdown / 0.5));
    const int at = ((kPlaces - steps % kPlaces) % kPlaces), next = (at + 1) % kPlaces;
    // Four columns and four rows (-1 .. 2), centred in the frame.
    const float cell = std::floor(std::min(frame.size.x, frame.size.y) / 4.5f);
    auto box = [&](Place p) {
        return CanvasBox{{frame.centre.x + (static_cast<float>(p.x) - 0.5f) * cell,
                          frame.centre.y + (static_cast<float>(p.y) - 0.5f) * cell},
                         {cell - 6, cell - 6}};
    };
    for (Place p : kAnchors) list.items.push_back(Box(box(p), kAnchorCell));
    DrawItem target = Box(box(kWalk[next]), {0, 0, 0, 0});
    target.outline = kWalkNext;
    target.outlineWidth = 6;
    list.items.push_back(target);
    DrawItem walker = Box(box(kWalk[at]), kWalkerCell);
    walker.outline = kWhite;
    walker.outlineWidth = 8;
    list.items.push_back(walker);
}

void AddFullScreen(const eng::AdScreen& screen, const eng::SpriteAsset* picture, DrawList& list) {
    list.items.push_back(Box({{eng::kCanvasWidth / 2, eng::kCanvasHeight / 2}, {eng::kCanvasWidth, eng::kCanvasHeight}}, kDim));
    const CanvasBox card = AdCardLayout::Card();
    list.items.push_back(Box(Grown(card, 10), kCardEdge));
    list.items.push_back(Box(card, kCardFace));

    const CanvasBox mark = AdCardLayout::Mark();
    list.items.push_back(Box(mark, kInk));
    list.items.push_back(Words(mark, kStrip, "Ad", 34, true));

    const CanvasBox frame = AdCardLayout::Picture();
    list.items.push_back(Box(Grown(frame, 20), kPictureBack));
    if (screen.fullScreenPicture == eng::AdPicture::CellWalk) AddCellWalk(frame, screen, list);
    else list.items.push_back(Box(frame, kWhite, picture));

    const CanvasBox text = AdCardLayout::Text();
    const FittedText fit = FitText(screen.fullScreenText, text.size.x, text.size.y, 72, 28, true);
    if (!fit.text.empty()) list.items.push_back(Words(text, kInk, fit.text, fit.size, true));

    if (screen.fullScreen == eng::FullScreenAd::Rewarded)
        list.items.push_back(Words(AdCardLayout::Reward(), screen.rewardEarned ? kRewardEarned : kRewardWaiting,
                                   RewardLine(screen), 52, screen.rewardEarned));

    list.items.push_back(Words(AdCardLayout::Footer(), kFooter, "A cellfall house ad", 30, false));

    const CanvasBox close = AdCardLayout::Close();
    list.items.push_back(Box(close, kCloseFace));
    list.items.push_back(Words(close, kWhite, "\xC3\x97", 110, false));  // ×
}

}  // namespace

std::string RewardLine(const eng::AdScreen& screen) {
    if (screen.fullScreen != eng::FullScreenAd::Rewarded) return {};
    if (screen.rewardEarned) return "Reward earned";
    // Never "in 0": until the network says it is earned, at least a moment is left.
    const int seconds = std::max(1, static_cast<int>(std::ceil(screen.rewardCountdown - 1e-6)));
    return "Reward in " + std::to_string(seconds) + "\xE2\x80\xA6";  // …
}

void AddAdItems(const eng::AdScreen& screen, const eng::SpriteAsset* picture, DrawList& list) {
    if (ShowsBanner(screen)) AddBanner(screen, list);
    if (screen.fullScreen != eng::FullScreenAd::None) AddFullScreen(screen, picture, list);
}

void AddAds(const eng::World& world, const eng::SpriteAsset* picture, DrawList& list) {
    const eng::AdNetwork* network = world.Service<eng::AdNetwork>();
    if (!network) return;
    const eng::AdScreen& screen = network->Screen();
    const PortraitFrame frame(list.canvas);
    if (ShowsBanner(screen)) {
        DrawList banner;
        AddBanner(screen, banner);
        const std::size_t first = list.items.size();
        frame.Append(banner, list);
        // A layout may keep room for the banner elsewhere (the landscape column's bottom is its
        // field's; a phone keeps it above the game, away from the thumb): the strip keeps the
        // column's size and moves there whole.
        if (const std::optional<eng::CanvasArea> room = world.layout().BannerArea()) {
            const CanvasBox inColumn = BannerBox(screen.bannerSize, screen.bannerPosition);
            const CanvasBox there = BannerBox(screen.bannerSize, screen.bannerPosition, {room->centre, room->size}, frame.scale());
            const eng::Vec2 from = frame.ToCanvas(inColumn.centre);
            for (std::size_t i = first; i < list.items.size(); ++i) {
                list.items[i].x += there.centre.x - from.x;
                list.items[i].y -= there.centre.y - from.y;  // items count y down
            }
        }
    }
    if (screen.fullScreen != eng::FullScreenAd::None) {
        DrawList full;
        AddFullScreen(screen, picture, full);
        frame.Append(full, list);
    }
}

}  // namespace common
