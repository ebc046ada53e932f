#include "app/BestGameWatch.h"

#include "app/GameInProgress.h"
#include "game/GameHooks.h"
#include "game/frontend/WatchState.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/InputScript.h"
#include "platform/common/PointerRouter.h"

namespace app {

BestGameWatch::BestGameWatch(eng::World& world, std::filesystem::path folder)
    : world_(world), file_(folder, world.log()), storeFolder_(std::move(folder)) {}

void BestGameWatch::Look() {
    if (game::WatchState* state = game::WatchState::Of(world_)) state->kept = file_.Read().has_value();
}

bool BestGameWatch::Active() const { return game::Watching(world_); }

bool BestGameWatch::Playing() const {
    const game::WatchState* state = game::WatchState::Of(world_);
    return state && state->watching && !state->paused && !state->ended;
}

bool BestGameWatch::StartIfAsked() {
    game::WatchState* state = game::WatchState::Of(world_);
    if (!state || !state->asked || state->watching) return false;
    state->asked = false;
    std::optional<BestGame> game = file_.Read();
    if (!game) {
        state->kept = false;
        return false;
    }
    Start(std::move(*game));
    return Active();
}

void BestGameWatch::Start(BestGame game) {
    game::WatchState& state = *game::WatchState::Of(world_);
    const std::string name = file_.file().string();
    try {
        player_ = std::make_unique<ScriptPlayer>(headless::ParseInputScript(game.record.script, name),
                                                 common::InputRecorder::kReplayFrameTime, name);
        player_->Check(world_);
    } catch (const std::exception& e) {
        player_.reset();
        file_.SetAside(e.what());
        state.kept = false;
        return;
    }
    // What the player changed a moment ago must not wait in memory while the store is swapped.
    if (world_.store().Dirty()) world_.store().Flush();
    unsaved_.clear();
    if (world_.store().Dirty()) unsaved_ = world_.store().Values();
    saved_ = {world_.random().Save(), world_.Clock(), world_.input().map()};
    game_ = std::move(game);
    played_ = 0;
    state.watching = true;
    state.paused = state.ended = false;
    state.speed = 1;
    state.score = game_->score;
    game::BeginWatch(world_);
    world_.input().ReleaseAll();
    world_.store().OpenInMemory();
    for (const auto& [key, value] : game_->record.store) world_.store().Set(key, value);
    world_.random().Restore(game_->record.random);
    world_.SetClock(game_->record.clock);
    world_.LoadSceneNow("Game");
    world_.log().Write("best game: watching the game of " + std::to_string(game_->score) + " points (" +
                       std::to_string(game_->record.frames) + " frames)");
}

void BestGameWatch::Step(const std::function<void(double, bool)>& runFrame, const std::function<void()>& drawStill) {
    game::WatchState* state = game::WatchState::Of(world_);
    if (!state || !state->watching || !game_) return;
    const int frames = state->paused || state->ended ? 0 : state->speed;
    for (int i = 0; i < frames && played_ < game_->record.frames; ++i) {
        world_.input().BeginFrame();
        player_->BeginFrame(world_, played_);
        ++played_;
        const bool last = i + 1 == frames || played_ == game_->record.frames;
        runFrame(player_->frameSeconds(), last);
        if (!Active()) return;
    }
    if (played_ >= game_->record.frames && !state->ended) {
        state->ended = true;
        if (GameStateCheck(world_) != game_->record.check) {
            file_.SetAside(file_.file().string() + ": playing it again gives another game");
            state->kept = false;
        }
        world_.log().Write("best game: watched to its end, " + std::to_string(game_->score) + " points");
        game::ShowWatch(world_);
        drawStill();
    } else if (frames == 0) {
        drawStill();
    }
}

void BestGameWatch::Press(eng::Vec2 canvasPoint) {
    if (const eng::Entity* e = common::PointerRouter::TopmostAt(world_, canvasPoint)) PressNamed(e->name());
}

void BestGameWatch::PressNamed(const std::string& element) {
    game::WatchState* state = game::WatchState::Of(world_);
    if (!state || !state->watching) return;
    if (element == "WatchSpeedButton" && !state->ended) {
        state->NextSpeed();
        game::ShowWatch(world_);
    } else if (element == "WatchPauseButton") {
        TogglePause();
    } else if (element == "WatchLeaveButton" || element == "WatchMenuButton") {
        Leave();
    }
}

void BestGameWatch::KeyDown(eng::Key key) {
    using eng::Key;
    switch (key) {
        case Key::Escape:
        case Key::PadB:
        case Key::PadBack: Leave(); break;
        case Key::Space:
        case Key::P:
        case Key::Enter:
        case Key::PadA:
        case Key::PadStart: TogglePause(); break;
        default: break;
    }
}

void BestGameWatch::TogglePause() {
    game::WatchState* state = game::WatchState::Of(world_);
    if (!state || !state->watching || state->ended) return;
    state->paused = !state->paused;
    game::ShowWatch(world_);
}

void BestGameWatch::Leave() {
    game::WatchState* state = game::WatchState::Of(world_);
    if (!state || !state->watching) return;
    world_.store().Open(storeFolder_, world_.log());
    for (const auto& [key, value] : unsaved_) world_.store().Set(key, value);
    unsaved_.clear();
    world_.random().Restore(saved_.random);
    world_.SetClock(saved_.clock);
    world_.input().SetMap(saved_.map);
    world_.input().ReleaseAll();
    player_.reset();
    game_.reset();
    game::EndWatch(world_);
    world_.LoadSceneNow("Menu");
    world_.log().Write("best game: the watch ends, back to the menu");
}

}  // namespace app
