#pragma once
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/ui/Ui.h"

namespace game {

class SoundManager;
class TimedNote;

// The menu: play and rate buttons, the sound labels' colours, and the little demonstration
// piece whose cell "rt" walks around three fixed cells every 45 seconds.
class ButtonController : public eng::Component {
public:
    eng::Ref<eng::Entity> Loading;
    const eng::AudioClip* rturn = nullptr;
    eng::Ref<eng::Label> musiclabel;
    eng::Ref<eng::Label> fxlabel;
    // Where no store page opens (the desktop, a browser), Rate says where to rate instead.
    eng::Ref<TimedNote> rateNote;
    std::string rateText = "Rate cellfall where you got it: thanks!";

    static constexpr eng::Color kOn{1, 1, 1, 1};
    static constexpr eng::Color kOff{1, 0, 0, 1};

    void OnStart() override;
    void OnFrame() override;
    void soundcolour();
    void PlayButton();
    void RateButton();
    void rt100();
    void rt101();
    void rt102();
    void rt103();
    void rt104();
    void rt105();

private:
    void Step(const eng::Ref<eng::Entity>& anchor, float dx, float dy);
    eng::Ref<eng::Entity> rtobj, rt1obj, rt2obj, rt3obj;
    eng::Ref<SoundManager> soundManager;
};

// A keyboard aid: turns its object with the horizontal axis; while space is held, logs what a
// short ray below a cell hits.
class PointerScript : public eng::Component {
public:
    float rspeed = 20;
    eng::Ref<eng::Entity> rtobj;
    void OnFrame() override;

private:
    eng::Vec3 _horizantalMovement;
};

// A decoration that turns about its own position.
class StarRotate : public eng::Component {
public:
    float speed = 360;  // degrees a second, clockwise
    // The turn is shown in steps this large. The menu's star, its points some 45 canvas pixels
    // from its middle, then moves them a little over a pixel a step on a phone and under one in a
    // desktop window, as at one degree, and asks for a picture 8 times a second at its 12
    // degrees a second rather than 12. A multiple of the draw list's half degree.
    static constexpr float kShownStep = 1.5f;
    void OnStart() override;
    void OnFrame() override;

private:
    float angle_ = 0;  // the exact turn; the entity shows it in steps of kShownStep
};

}  // namespace game
