#include "game/ads/AdSettings.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace game {
namespace {

// The world's settings, held as one of its services.
struct SettingsService final : eng::FrameService {
    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }  // data only: never due
    AdSettings settings;
};

// The presence test must come first: indexing a const JSON object with a missing key is undefined
// in nlohmann::json.
std::string Text(const nlohmann::json& parent, const char* key, const std::string& where) {
    if (!parent.contains(key)) throw eng::DataError(where + ": missing");
    const auto& v = parent[key];
    if (!v.is_string()) throw eng::DataError(where + ": expected a text, got " + std::string(v.type_name()));
    return v.get<std::string>();
}

// Turns a misspelt key into an error instead of silently ignoring it. Load tests is_object before
// each call.
void OnlyKeys(const nlohmann::json& j, std::initializer_list<const char*> keys, const std::string& where) {
    for (const auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) throw eng::DataError(where + ": unknown key '" + k + "'");
    }
}

}  // namespace

bool AdSettings::ValidPackageId(std::string_view id) {
    // Two or more dot-separated parts, each a letter followed by letters, digits or '_'.
    int parts = 0;
    std::size_t start = 0;
    // The test is <= so that an empty id, or the empty part after a trailing dot, still enters the
    // loop and is refused.
    while (start <= id.size()) {
        // With no dot left, find gives npos and min cuts it to the length. For "com.example" the
        // parts are 0 to 3 and 4 to 11; start then becomes 12, past the length of 11, and the loop
        // ends with parts at 2.
        const std::size_t dot = std::min(id.find('.', start), id.size());
        const std::string_view part = id.substr(start, dot - start);
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
        for (const char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        ++parts;
        start = dot + 1;
    }
    return parts >= 2;
}

AdSettings AdSettings::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    const nlohmann::json doc = eng::SceneLoader::ReadJson(file, kMaxFileBytes);
    if (!doc.is_object()) throw eng::DataError(name + ": expected an object with \"adUnits\" and \"packageId\"");
    OnlyKeys(doc, {"adUnits", "packageId"}, name);
    if (!doc.contains("adUnits")) throw eng::DataError(name + ": adUnits: missing");
    const auto& units = doc["adUnits"];
    if (!units.is_object()) throw eng::DataError(name + ": adUnits: expected an object with \"banner\", \"interstitial\" and \"rewarded\"");
    OnlyKeys(units, {"banner", "interstitial", "rewarded"}, name + ": adUnits");

    AdSettings s;
    auto unit = [&](const char* key) {
        const std::string where = name + ": adUnits." + key;
        std::string id = Text(units, key, where);
        if (!eng::AdNetwork::ValidAdUnitId(id))
            throw eng::DataError(where + ": '" + id + "' is not an ad unit id (ca-app-pub-<16 digits>/<10 digits>)");
        return id;
    };
    s.banner = unit("banner");
    s.interstitial = unit("interstitial");
    s.rewarded = unit("rewarded");
    s.packageId = Text(doc, "packageId", name + ": packageId");
    if (!ValidPackageId(s.packageId))
        throw eng::DataError(name + ": packageId: '" + s.packageId + "' is not a package identifier (such as com.example.game)");
    return s;
}

const AdSettings& AdSettings::Current(const eng::World& world) {
    static const AdSettings none;
    const auto* held = world.Service<SettingsService>();
    return held ? held->settings : none;
}

void AdSettings::SetCurrent(eng::World& world, AdSettings settings) {
    SettingsService* held = world.Service<SettingsService>();
    if (!held) {
        auto made = std::make_unique<SettingsService>();
        held = made.get();
        world.AddService(std::move(made));
    }
    held->settings = std::move(settings);
}

}  // namespace game
