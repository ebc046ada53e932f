#include "game/frontend/SoundManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/frontend/ApplicationManager.h"
#include "game/frontend/IconToggle.h"
#include "game/core/PlayerSettings.h"

namespace game {

void SoundManager::OnStart() {
    eng::World& w = world();
    musicLevel = kMusicVolume.Fraction(w.store());
    fxLevel = kFxVolume.Fraction(w.store());
    randomMusicClip = GetRandomClip(musicClips);
    PlayBackgroundMusic(randomMusicClip);

    const int music = ApplicationManager::Music(w);
    w.store().Set(ApplicationManager::kMusicKey, music);
    // Any other stored value leaves the scene's own switch alone.
    if (music == 0) {
        musicEnabled = false;
        if (eng::AudioSource* src = musicSource.get()) src->Stop();
        ApplicationManager::SetMusic(w, 0);
    } else if (music == 1) {
        musicEnabled = true;
        UpdateMusic();  // the scene may have had music off: then a track starts here
        ApplicationManager::SetMusic(w, 1);
    }

    const int fx = ApplicationManager::Fx(w);
    w.store().Set(ApplicationManager::kFxKey, fx);
    // Going through ToggleFx puts the effects icon in line with the switch.
    if (fx == 1) {
        fxEnabled = false;
        ToggleFx();
    } else if (fx == 0) {
        fxEnabled = true;
        ToggleFx();
    }
    // The music icon shows the switch from the first frame too, not its default.
    if (IconToggle* icon = musicIconToggle.get()) icon->ToggleIcon(musicEnabled);
}

void SoundManager::PlayBackgroundMusic(const eng::AudioClip* musicClip) {
    eng::AudioSource* src = musicSource.get();
    if (!musicEnabled || !musicClip || !src) return;
    src->Stop();
    src->clip = musicClip;
    // Always the full volume, also while the game is paused: the pause toggle lowers it itself.
    src->volume = MusicVolume();
    src->loop = true;
    src->Play();
}

void SoundManager::UpdateMusic() {
    eng::AudioSource* src = musicSource.get();
    const bool playing = src && src->IsPlaying();
    if (musicEnabled == playing) return;
    if (musicEnabled) {
        randomMusicClip = GetRandomClip(musicClips);
        PlayBackgroundMusic(randomMusicClip);
        ApplicationManager::SetMusic(world(), 1);
    } else {
        src->Stop();
        ApplicationManager::SetMusic(world(), 0);
    }
}

const eng::AudioClip* SoundManager::GetRandomClip(const std::vector<const eng::AudioClip*>& clips) {
    if (clips.empty()) return nullptr;
    const int index = world().random().Range(0, static_cast<int>(clips.size()));
    return clips[static_cast<std::size_t>(index)];
}

void SoundManager::ToggleMusic() {
    musicEnabled = !musicEnabled;
    UpdateMusic();
    if (IconToggle* icon = musicIconToggle.get()) icon->ToggleIcon(musicEnabled);
    world().RequestRedraw();
}

void SoundManager::ToggleFx() {
    fxEnabled = !fxEnabled;
    if (IconToggle* icon = fxIconToggle.get()) icon->ToggleIcon(fxEnabled);
    ApplicationManager::SetFx(world(), fxEnabled ? 1 : 0);
    world().RequestRedraw();
}

float SoundManager::EffectVolume(float multiplier) const {
    return std::clamp(fxVolume * multiplier, 0.05f, 1.0f) * fxLevel;
}

void SoundManager::ApplyVolumes() {
    musicLevel = kMusicVolume.Fraction(world().store());
    fxLevel = kFxVolume.Fraction(world().store());
    if (eng::AudioSource* src = musicSource.get()) src->SetVolume(MusicVolume());
}

nlohmann::json SoundManager::DumpMusic() const {
    const eng::AudioSource* src = musicSource.get();
    if (!src) return {{"playing", false}, {"clip", nullptr}, {"volume", nullptr}};
    return {{"playing", src->IsPlaying()},
            {"clip", src->clip ? nlohmann::json(src->clip->name) : nlohmann::json()},
            {"volume", src->volume}};
}

const eng::AudioClip* SoundManager::EffectClip(Effect effect) const {
    switch (effect) {
        case Effect::ClearRow: return clearRowSound;
        case Effect::Move: return moveSound;
        case Effect::Rotate: return rotateSound;
        case Effect::MoveDown: return movedownSound;
        case Effect::Drop: return dropSound;
        case Effect::GameOver: return gameOverSound;
        case Effect::Error: return errorSound;
        case Effect::Hold: return holdSound;
        case Effect::BestScore: return bestscoreSound;
        case Effect::LevelUpVoice: return levelUpVocalClip;
    }
    return nullptr;
}

void SoundManager::DimMusic(bool dimmed) {
    if (musicSource) musicSource->SetVolume(dimmed ? MusicVolume() * 0.25f : MusicVolume());
}

}  // namespace game
