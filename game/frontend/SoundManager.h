#pragma once
// A scene's sounds: the looping background music, the effect clips the game plays, and the
// music and effects switches that outlive the scene through ApplicationManager.
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/GameSounds.h"

namespace game {

class IconToggle;

class SoundManager : public GameSounds {
public:
    bool musicEnabled = true;
    bool fxEnabled = true;
    float musicVolume = 0.7f;  // 0 to 1
    float fxVolume = 1.0f;     // 0 to 1
    // The player's volumes (0 to 1, from the store at start-up), over the scene's own above.
    float musicLevel = 1.0f;
    float fxLevel = 1.0f;
    const eng::AudioClip* clearRowSound = nullptr;
    const eng::AudioClip* moveSound = nullptr;
    const eng::AudioClip* rotateSound = nullptr;
    const eng::AudioClip* movedownSound = nullptr;
    const eng::AudioClip* dropSound = nullptr;
    const eng::AudioClip* gameOverSound = nullptr;
    const eng::AudioClip* errorSound = nullptr;
    const eng::AudioClip* holdSound = nullptr;
    const eng::AudioClip* bestscoreSound = nullptr;
    eng::Ref<eng::AudioSource> musicSource;
    std::vector<const eng::AudioClip*> musicClips;
    std::vector<const eng::AudioClip*> vocalClips;
    const eng::AudioClip* gameOverVocalClip = nullptr;
    const eng::AudioClip* levelUpVocalClip = nullptr;
    eng::Ref<IconToggle> musicIconToggle;  // may be absent
    eng::Ref<IconToggle> fxIconToggle;     // may be absent

    void OnStart() override;

    // The music's volume as it plays: the scene's, scaled by the player's.
    float MusicVolume() const { return musicVolume * musicLevel; }
    // Takes the player's volumes from the store again and gives the music its new one.
    void ApplyVolumes();

    // Loops `musicClip` from its start at musicVolume; nothing while music is off or either the
    // clip or the source is missing.
    void PlayBackgroundMusic(const eng::AudioClip* musicClip);
    // Starts a newly drawn track or stops the music so that the source matches musicEnabled.
    void UpdateMusic();
    // One element drawn uniformly; none for an empty list.
    const eng::AudioClip* GetRandomClip(const std::vector<const eng::AudioClip*>& clips);
    void ToggleMusic();
    void ToggleFx();

    // The game's sounds as the core asks for them: the clip fields above, a clip of
    // vocalClips, fxEnabled and fxVolume, and the music source at a quarter of musicVolume.
    const eng::AudioClip* EffectClip(Effect effect) const override;
    const eng::AudioClip* RowsVoice() override { return GetRandomClip(vocalClips); }
    bool EffectsOn() const override { return fxEnabled; }
    float EffectVolume(float multiplier) const override;
    void DimMusic(bool dimmed) override;

    // {"playing", "clip" (name or null), "volume"} of the music source, for state dumps.
    nlohmann::json DumpMusic() const;

private:
    const eng::AudioClip* randomMusicClip = nullptr;
};

}  // namespace game
