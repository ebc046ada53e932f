#include "game/frontend/WatchBar.h"

#include "engine/core/World.h"
#include "game/frontend/WatchState.h"

namespace game {

std::string WatchBar::SpeedName(int speed) { return std::to_string(speed) + "\xC3\x97"; }

void WatchBar::Show() {
    const WatchState* state = WatchState::Of(world());
    const bool on = state && state->watching;
    if (eng::Entity* b = bar.get()) b->SetActive(on && !state->ended);
    if (eng::Entity* p = endPanel.get()) p->SetActive(on && state->ended);
    if (on) {
        if (eng::Label* l = speedText.get()) l->text = SpeedName(state->speed);
        if (eng::Label* l = pauseText.get()) l->text = state->paused ? "Continue" : "Pause";
        if (eng::Label* l = endText.get()) l->text = "Your best game: " + std::to_string(state->score) + " points";
    }
    world().RequestRedraw();
}

void BestGameOffer::OnStart() {
    const WatchState* state = WatchState::Of(world());
    entity().SetActive(state && state->kept);
}

void BestGameOffer::Watch() {
    if (WatchState* state = WatchState::Of(world()); state && state->kept) state->asked = true;
}

}  // namespace game
