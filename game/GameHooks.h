#pragma once
// What the programs (desktop and headless) need of the game: its component types, the game's part
// of a state dump and the scenario set-up verbs of input scripts.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace game {

// Registers the engine's types and every game component type.
void RegisterTypes(eng::TypeRegistry& registry);

// Called once the world exists and before the first scene loads.
void Prepare(eng::World& world);
// Called when the program quits (window closed, run ended).
void Shutdown(eng::World& world);

// The dump's "game" section (null outside the game scene) and its "music" section.
nlohmann::json DumpGame(eng::World& world);
nlohmann::json DumpMusic(eng::World& world);
// The dump's "ads" and "analytics" sections (null until ads exist).
nlohmann::json DumpAds(eng::World& world);
nlohmann::json DumpAnalytics(eng::World& world);

// Scenario set-up; each returns an empty string or what went wrong.
std::string ScenarioSpawn(eng::World& world, const std::string& kind);
std::string ScenarioCell(eng::World& world, int x, int y);
std::string ScenarioMove(eng::World& world, int dx, int dy);
// "ad close", "ad fail on|off"; returns an empty string or what went wrong.
std::string ScenarioAd(eng::World& world, const std::string& what, const std::string& word);
void SetAdDelay(eng::World& world, double seconds);

// The window lost focus (desktop), the page was hidden or Back pressed (browser): a game in
// play pauses.
void OnFocusLost(eng::World& world);

// Where the player is, for a backend that keeps the screen awake, or a page's history, while a
// game is played: no game scene (or none begun), a game going on, paused, or over.
enum class GamePhase { NoGame, Playing, Paused, Over };
GamePhase Phase(eng::World& world);

}  // namespace game
