#pragma once
// The menu's settings: opens and closes the settings and key panels, steps the key repeat
// timing, switches the ghost piece and the vibration, and keeps the panel's words in line with the settings (the
// sound switches themselves are the sound manager's, bound to their own buttons).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/ui/Ui.h"

namespace game {

class SoundManager;
struct StepSetting;
struct VolumeSetting;

class SettingsPanel : public eng::Component {
public:
    eng::Ref<eng::Entity> panel;
    eng::Ref<eng::Entity> keysPanel;
    eng::Ref<eng::Label> musicText, fxText, delayText, intervalText, ghostText, vibrateText;
    eng::Ref<eng::Label> startLevelText, musicVolumeText, fxVolumeText;

    void OnStart() override;
    void OnFrame() override;

    void Open();
    void Close();
    void OpenKeys();
    void CloseKeys();
    void DelayDown();
    void DelayUp();
    void IntervalDown();
    void IntervalUp();
    void ToggleGhost();
    void StartLevelDown();
    void StartLevelUp();
    void MusicVolumeDown();
    void MusicVolumeUp();
    void FxVolumeDown();
    void FxVolumeUp();
    void ToggleVibration();

private:
    void StepValue(const StepSetting& setting, int direction);
    void StepVolume(const VolumeSetting& setting, int direction);
    void Show();
    void Say(eng::Ref<eng::Label>& label, const std::string& text);
    eng::Ref<SoundManager> soundManager_;
};

}  // namespace game
