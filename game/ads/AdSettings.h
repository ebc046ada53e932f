#pragma once
// The advertising settings of assets/settings.json: one ad unit id per format and the package
// identifier of the store page.
//
//   {"adUnits": {"banner": "...", "interstitial": "...", "rewarded": "..."}, "packageId": "..."}
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {
class World;
}

namespace game {

struct AdSettings {
    std::string banner;
    std::string interstitial;
    std::string rewarded;
    std::string packageId;

    static constexpr std::size_t kMaxFileBytes = 1u << 20;  // settings.json
    // Throws eng::DataError naming the file, the place in it and what is wrong.
    static AdSettings Load(const std::filesystem::path& file);
    static bool ValidPackageId(std::string_view id);

    // The settings the ad components of `world` use, kept by the world (a service): empty ids
    // (every load then fails) until start-up sets them.
    static const AdSettings& Current(const eng::World& world);
    static void SetCurrent(eng::World& world, AdSettings settings);
};

}  // namespace game
