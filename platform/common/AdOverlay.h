#pragma once
// The ads as the window shows them, added on top of a frame's draw list from the network's
// snapshot: the banner strip, then the full-screen ad (a dimmed canvas and a card with the house
// ad, its picture and the close button; a rewarded video adds its countdown). Everything drawn
// comes from the snapshot and the layout alone, so the list's hash changes exactly when the
// picture does: the countdown in whole seconds, not every frame.
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Assets.h"
#include "platform/common/DrawList.h"

namespace eng {
class World;
}

namespace common {

// `picture` is the card's picture (null: a plain box in its place).
void AddAdItems(const eng::AdScreen& screen, const eng::SpriteAsset* picture, DrawList& list);

// From the world's ad network, if it has one, on the canvas of the layout shown: in a portrait
// column on a landscape canvas, the banner in the room that layout keeps for it.
void AddAds(const eng::World& world, const eng::SpriteAsset* picture, DrawList& list);

// "Reward in 3…" (whole seconds, rounded up) and then "Reward earned"; empty unless a rewarded
// video is on screen.
std::string RewardLine(const eng::AdScreen& screen);

}  // namespace common
