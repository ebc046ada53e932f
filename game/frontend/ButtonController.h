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

}  // namespace game
