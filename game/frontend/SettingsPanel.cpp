#include "game/frontend/SettingsPanel.h"

#include "engine/core/World.h"
#include "game/core/Haptics.h"
#include "game/core/PlayerSettings.h"
#include "game/frontend/SoundManager.h"

namespace game {

void SettingsPanel::OnStart() {
    soundManager_ = world().FindComponent<SoundManager>();
    // A switch for a motor the device lacks would do nothing: its row goes.
    if (vibrateText && !world().device().CanVibrate())
        if (eng::Entity* row = vibrateText->entity().parent()) row->SetActive(false);
    Show();
}

// The sound switches change through the sound manager's own buttons, so the words follow them
// every frame; the panel's texts are only a handful.
void SettingsPanel::OnFrame() {
    if (panel && panel->ActiveInHierarchy()) Show();
}

void SettingsPanel::Open() {
    if (panel) panel->SetActive(true);
    Show();
}

void SettingsPanel::Close() {
    // The key panel is hidden too, so it does not come back by itself at the next Open.
    if (keysPanel) keysPanel->SetActive(false);
    if (panel) panel->SetActive(false);
}

void SettingsPanel::OpenKeys() {
    if (keysPanel) keysPanel->SetActive(true);
}

void SettingsPanel::CloseKeys() {
    if (keysPanel) keysPanel->SetActive(false);
}

void SettingsPanel::DelayDown() { StepValue(kRepeatDelay, -1); }
void SettingsPanel::DelayUp() { StepValue(kRepeatDelay, 1); }
void SettingsPanel::IntervalDown() { StepValue(kRepeatInterval, -1); }
void SettingsPanel::IntervalUp() { StepValue(kRepeatInterval, 1); }

void SettingsPanel::StartLevelDown() { StepValue(kStartLevel, -1); }
void SettingsPanel::StartLevelUp() { StepValue(kStartLevel, 1); }
void SettingsPanel::MusicVolumeDown() { StepVolume(kMusicVolume, -1); }
void SettingsPanel::MusicVolumeUp() { StepVolume(kMusicVolume, 1); }
void SettingsPanel::FxVolumeDown() { StepVolume(kFxVolume, -1); }
void SettingsPanel::FxVolumeUp() { StepVolume(kFxVolume, 1); }

// Heard at once: the menu's music takes its new volume as the step is made.
void SettingsPanel::StepVolume(const VolumeSetting& setting, int direction) {
    eng::Store& store = world().store();
    store.Set(setting.key, setting.Stepped(store, direction));
    if (SoundManager* sm = soundManager_.get()) sm->ApplyVolumes();
    Show();
}

void SettingsPanel::ToggleGhost() {
    eng::Store& store = world().store();
    // The stored flag means hidden, so a ghost now shown stores 1 and a hidden one stores 0.
    store.Set(kGhostOffKey, GhostShown(store) ? 1 : 0);
    Show();
}

void SettingsPanel::ToggleVibration() {
    game::ToggleVibration(world());
    Show();
}

void SettingsPanel::StepValue(const StepSetting& setting, int direction) {
    eng::Store& store = world().store();
    // With nothing stored, a press down on the delay goes from 170 to 160; at 100 it stays 100.
    store.Set(setting.key, setting.Stepped(store, direction));
    Show();
}

void SettingsPanel::Show() {
    const eng::Store& store = world().store();
    if (const SoundManager* sm = soundManager_.get()) {
        Say(musicText, std::string("Music: ") + (sm->musicEnabled ? "on" : "off"));
        Say(fxText, std::string("Sound effects: ") + (sm->fxEnabled ? "on" : "off"));
    }
    Say(delayText, std::to_string(kRepeatDelay.Read(store)) + " ms");
    Say(intervalText, std::to_string(kRepeatInterval.Read(store)) + " ms");
    Say(ghostText, std::string("Ghost piece: ") + (GhostShown(store) ? "shown" : "hidden"));
    Say(startLevelText, std::to_string(kStartLevel.Read(store)));
    Say(musicVolumeText, std::to_string(kMusicVolume.Read(store)) + " %");
    Say(fxVolumeText, std::to_string(kFxVolume.Read(store)) + " %");
    Say(vibrateText, std::string("Vibration: ") + (VibrationOn(world()) ? "on" : "off"));
}

void SettingsPanel::Say(eng::Ref<eng::Label>& label, const std::string& text) {
    // Equal text returns before the redraw request; without this the per-frame Show would ask for
    // a redraw every frame.
    if (!label || label->text == text) return;
    label->text = text;
    world().RequestRedraw();
}

}  // namespace game
