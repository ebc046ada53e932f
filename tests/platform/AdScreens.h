/*
 * Builds ad snapshots in one call and looks up what was drawn from them. Banner and FullScreen
 * fill a fresh AdScreen and leave the fields they don't set at their defaults, while TextItem
 * finds words through Unwrapped, however they were broken into lines, and Inside compares two
 * boxes.
 */
#pragma once
// Ad snapshots and draw-list lookups shared by the ad overlay's tests and the window's ad tests.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "platform/common/DrawList.h"

namespace adtest {

using common::DrawItem;
using common::DrawKind;
using eng::AdPosition;
using eng::AdScreen;
using eng::AdSize;
using eng::FullScreenAd;

inline std::string Unwrapped(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Returns the first match, or null; the pointer goes into items, so the vector must outlive it.
inline const DrawItem* TextItem(const std::vector<DrawItem>& items, const std::string& words) {
    for (const DrawItem& item : items)
        if (item.kind == DrawKind::Text && Unwrapped(item.text) == words) return &item;
    return nullptr;
}

// Touching edges count as inside.
inline bool Inside(const DrawItem& inner, const DrawItem& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

inline AdScreen Banner(std::string text) {
    AdScreen s;
    s.banner = true;
    s.bannerLoaded = true;
    s.bannerText = std::move(text);
    s.bannerSize = AdSize::FullBanner();
    s.bannerPosition = AdPosition::Bottom;
    return s;
}

inline AdScreen FullScreen(FullScreenAd kind, std::string text, double countdown = 0, bool earned = false) {
    AdScreen s;
    s.fullScreen = kind;
    s.fullScreenText = std::move(text);
    s.rewardCountdown = countdown;
    s.rewardEarned = earned;
    return s;
}

}  // namespace adtest
