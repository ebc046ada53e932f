#pragma once
// What the programs (desktop and headless) need of the game: its component types, the game's part
// of a state dump and the scenario set-up verbs of input scripts.
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace game {

// Registers the engine's types and every game component type.
void RegisterTypes(eng::TypeRegistry& registry);

// Called once the world exists and before the first scene loads.
void Prepare(eng::World& world);
// Before Prepare: every cell runs its full fixed step, never the quiet one (--full-cell-steps).
void UseFullCellSteps(eng::World& world);
// Called when the program quits (window closed, run ended).
void Shutdown(eng::World& world);

// The day a game that ends is dated with in the scores (YYYY-MM-DD), asked as each game ends.
// Without it every game is dated 2000-01-01, so that headless runs repeat exactly.
void SetCalendar(eng::World& world, std::function<std::string()> today);
// How many times the game wrote a file of its own beside the store (the scores).
std::size_t FileWrites(const eng::World& world);

// The dump's "game" section (null outside the game scene) and its "music" section.
nlohmann::json DumpGame(eng::World& world);
nlohmann::json DumpMusic(eng::World& world);
// The dump's "scores" (the ten best games, best first) and "statistics" sections.
nlohmann::json DumpScores(const eng::World& world);
nlohmann::json DumpStatistics(const eng::World& world);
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

// The window lost focus or the page was hidden: a watch of the best game pauses; otherwise as
// OnFocusLost. (A recorded `focus lost` is the watched game's own and goes to OnFocusLost.)
void OnWindowFocusLost(eng::World& world);
// Shows the watch's bar as the world's WatchState has it now (no frame needs to run).
void ShowWatch(eng::World& world);
// A watch of the best game begins (the WatchState says so already): the banner goes. It ends:
// the state goes back to no watch.
void BeginWatch(eng::World& world);
void EndWatch(eng::World& world);
// The dump's "watch" section: whether a best game is kept, and the watch on, if any.
nlohmann::json DumpWatch(const eng::World& world);

// A game is in play: the game scene's controller has started and the game is not over.
bool GameInPlay(eng::World& world);
// A game in play pauses, its pause panel up; one paused already, or none in play, stays as it is.
void PauseGame(eng::World& world);
// Where the player is, for a backend that keeps the screen awake, or a page's history, while a
// game is played: no game scene (or none begun), a game going on, paused, or over.
enum class GamePhase { NoGame, Playing, Paused, Over };
GamePhase Phase(eng::World& world);

}  // namespace game
