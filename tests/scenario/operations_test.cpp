// What is live among the registered operations: every operation a component type registers is
// either named by a shipped scene (an on-screen button's binding), or called by name from the
// code (listed below, with who calls it), or used by a test hook (a script's `call`). Anything
// else is dead and goes; a new operation nobody names fails here until it is listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "game/GameHooks.h"

namespace {

namespace fs = std::filesystem;
using Named = std::set<std::pair<std::string, std::string>>;  // (type, operation)

// Every {"type": T, "operation": O} binding anywhere in a document.
void CollectBindings(const nlohmann::json& j, Named& out) {
    if (j.is_object()) {
        if (j.contains("type") && j.contains("operation") && j["type"].is_string() && j["operation"].is_string())
            out.emplace(j["type"].get<std::string>(), j["operation"].get<std::string>());
        for (const auto& [key, value] : j.items()) CollectBindings(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectBindings(value, out);
    }
}

Named NamedByShippedData() {
    Named named;
    for (const char* folder : {"scenes", "pieces"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(CELLFALL_ASSETS) / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            CollectBindings(nlohmann::json::parse(in), named);
        }
    return named;
}

// Operations no shipped scene names, and who calls each of them by name instead: the code (a
// timed call, a binding made at run time, the ad facade reaching a format) or a test hook (a
// script's `call TYPE.OPERATION` in the tests named).
const std::map<std::pair<std::string, std::string>, std::string> kCalledElsewhere = {
    {{"ButtonController", "rt100"}, "CallRepeating in ButtonController::OnStart (the menu's demonstration piece)"},
    {{"ButtonController", "rt101"}, "CallRepeating in ButtonController::OnStart"},
    {{"ButtonController", "rt102"}, "CallRepeating in ButtonController::OnStart"},
    {{"ButtonController", "rt103"}, "CallRepeating in ButtonController::OnStart"},
    {{"ButtonController", "rt104"}, "CallRepeating in ButtonController::OnStart"},
    {{"ButtonController", "rt105"}, "CallRepeating in ButtonController::OnStart"},
    {{"BindingRow", "Listen"}, "the row buttons KeyBindings::BuildRows makes"},
    {{"BindingRow", "ListenToAdd"}, "the rows' add buttons KeyBindings::BuildRows makes"},
    {{"BannerControl", "RequestBanner"}, "AdsControl::ShowBanner, by name"},
    {{"BannerControl", "RemoveBanner"}, "AdsControl::RemoveBanner, by name"},
    {{"InterstitialVideoControl", "ShowInterstitialVideo"}, "AdsControl::ShowInterstitial, by name"},
    {{"InterstitialVideoControl", "Reset"}, "AdsControl and RewardedVideoControl after a reward, by name"},
    {{"RewardedVideoControl", "ShowRewardBasedAd"}, "AdsControl::ShowRewarded, by name"},
    {{"BannerControl", "LoadBanner"}, "test hook: ads_test"},
    {{"AdsControl", "ShowBanner"}, "test hook: ads_test"},
    {{"AdsControl", "RemoveBanner"}, "test hook: ads_test"},
    {{"AdsControl", "ShowInterstitial"}, "test hook: ads_test"},
    {{"AdsControl", "ShowRewarded"}, "test hook: ads_test"},
    {{"AdsControl", "RewardFail"}, "test hook: ads_facade_test"},
    {{"AnalyticsControl", "LevelUp"}, "test hook: analytics_test"},
    {{"GameController", "MoveDown"}, "test hook: controls_test"},
    {{"GameController", "HardDrop"}, "test hook: controls_test, and docs/headless.md's example"},
    {{"GameController", "HomeButtonReward"}, "test hook: ads_test"},
};

TEST(Operations, EveryRegisteredOperationIsNamedByAShippedSceneOrCalledByName) {
    eng::TypeRegistry types;
    game::RegisterTypes(types);
    const Named named = NamedByShippedData();
    ASSERT_FALSE(named.empty()) << "no bindings found in the shipped scenes";

    std::set<std::pair<std::string, std::string>> registered;
    std::string unaccounted;
    for (const auto& type : types.types())
        for (const auto& op : type->operations) {
            const std::pair<std::string, std::string> key{type->name, op.name};
            registered.insert(key);
            if (!named.count(key) && !kCalledElsewhere.count(key)) unaccounted += "\n  " + key.first + "." + key.second;
        }
    EXPECT_TRUE(unaccounted.empty()) << "registered, named by no shipped scene and listed nowhere here:" << unaccounted;

    // The list stays true: each entry is registered, and not named by a scene after all.
    for (const auto& [key, who] : kCalledElsewhere) {
        EXPECT_TRUE(registered.count(key)) << key.first << "." << key.second << " is listed (" << who << ") but not registered";
        EXPECT_FALSE(named.count(key)) << key.first << "." << key.second << " is named by a scene; it need not be listed";
    }
    // And every binding a scene names is a registered operation.
    for (const auto& key : named)
        EXPECT_TRUE(registered.count(key)) << "a scene binds " << key.first << "." << key.second << ", which is not registered";
}

}  // namespace
