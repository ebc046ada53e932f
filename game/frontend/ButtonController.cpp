#include "game/frontend/ButtonController.h"

#include "game/frontend/TimedNote.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/core/GameController.h"
#include "game/frontend/SoundManager.h"

namespace game {

void ButtonController::OnStart() {
    eng::World& w = world();
    soundManager = w.FindComponent<SoundManager>();
    rtobj = w.FindByName("rt");
    rt1obj = w.FindByName("rt1");
    rt2obj = w.FindByName("rt2");
    rt3obj = w.FindByName("rt3");
    const char* steps[] = {"rt100", "rt101", "rt102", "rt103", "rt104", "rt105"};
    // The first calls come at 0.3, 0.7, 1.1, 1.5, 1.9 and 2.3 seconds, and each repeats after 45,
    // so the order of the names is the order of the walk.
    for (int i = 0; i < 6; ++i) CallRepeating(steps[i], 0.3f + 0.4f * static_cast<float>(i), 45.0f);
    soundcolour();
}

void ButtonController::OnFrame() { soundcolour(); }

void ButtonController::soundcolour() {
    SoundManager* sm = soundManager.get();
    if (!sm) return;
    auto paint = [this](eng::Ref<eng::Label>& label, bool on) {
        if (!label) return;
        const eng::Color c = on ? kOn : kOff;
        // This runs every frame, so a picture is asked for only when the colour really changes.
        if (!(label->color == c)) {
            label->color = c;
            world().RequestRedraw();
        }
    };
    paint(musiclabel, sm->musicEnabled);
    paint(fxlabel, sm->fxEnabled);
}

void ButtonController::PlayButton() {
    world().SetTimeScale(1);
    world().LoadScene("Game");
    if (Loading) Loading->SetActive(true);
}

void ButtonController::RateButton() {
    if (world().device().RunningPlatform() == eng::Platform::Android) {
        world().device().OpenAddress(AppURL::ANDROID());
        return;
    }
    if (TimedNote* note = rateNote.get()) note->Tell(rateText);
}

// Places the cell relative to an anchor, not to where it stood, so repeated rounds cannot drift.
void ButtonController::Step(const eng::Ref<eng::Entity>& anchor, float dx, float dy) {
    if (!rtobj || !anchor) return;
    const eng::Vec3 a = anchor->Position();
    rtobj->SetPosition({a.x + dx, a.y + dy, a.z});
    world().RequestRedraw();
    // The click plays through the menu's own source, whatever the effects switch says.
    if (auto* src = GetComponent<eng::AudioSource>()) src->PlayOneShot(rturn);
}

// The path is below rt1, left of rt1, left of rt2, above rt2, above rt3, right of rt3.
void ButtonController::rt100() { Step(rt1obj, 0, -1); }
void ButtonController::rt101() { Step(rt1obj, -1, 0); }
void ButtonController::rt102() { Step(rt2obj, -1, 0); }
void ButtonController::rt103() { Step(rt2obj, 0, 1); }
void ButtonController::rt104() { Step(rt3obj, 0, 1); }
void ButtonController::rt105() { Step(rt3obj, 1, 0); }

}  // namespace game
