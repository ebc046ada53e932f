#include "game/GameHooks.h"

#include "engine/core/EngineTypes.h"

namespace game {

void RegisterTypes(eng::TypeRegistry& registry) { eng::RegisterEngineTypes(registry); }
void Prepare(eng::World&) {}
void Shutdown(eng::World&) {}
nlohmann::json DumpGame(eng::World&) { return nullptr; }
nlohmann::json DumpMusic(eng::World&) { return {{"playing", false}, {"clip", nullptr}, {"volume", nullptr}}; }
nlohmann::json DumpAds(eng::World&) { return nullptr; }
nlohmann::json DumpAnalytics(eng::World&) { return nlohmann::json::array(); }
std::string ScenarioSpawn(eng::World&, const std::string&) { return "there is no game scene"; }
std::string ScenarioCell(eng::World&, int, int) { return "there is no game scene"; }
std::string ScenarioMove(eng::World&, int, int) { return "there is no game scene"; }
std::string ScenarioAd(eng::World&, const std::string&, const std::string&) { return "there are no ads yet"; }
void SetAdDelay(eng::World&, double) {}

}  // namespace game
