#include "game/frontend/FrontendTypes.h"

#include "game/frontend/IconToggle.h"
#include "game/frontend/SoundManager.h"

namespace game {

void RegisterFrontendTypes(eng::TypeRegistry& r) {
    r.Register<IconToggle>("IconToggle")
        .Field("iconTrue", &IconToggle::iconTrue)
        .Field("iconFalse", &IconToggle::iconFalse)
        .Field("defaultIconState", &IconToggle::defaultIconState);
    r.Register<SoundManager>("SoundManager")
        .Field("musicEnabled", &SoundManager::musicEnabled)
        .Field("fxEnabled", &SoundManager::fxEnabled)
        .Field("musicVolume", &SoundManager::musicVolume)
        .Field("fxVolume", &SoundManager::fxVolume)
        .Field("clearRowSound", &SoundManager::clearRowSound)
        .Field("moveSound", &SoundManager::moveSound)
        .Field("rotateSound", &SoundManager::rotateSound)
        .Field("movedownSound", &SoundManager::movedownSound)
        .Field("dropSound", &SoundManager::dropSound)
        .Field("gameOverSound", &SoundManager::gameOverSound)
        .Field("errorSound", &SoundManager::errorSound)
        .Field("holdSound", &SoundManager::holdSound)
        .Field("bestscoreSound", &SoundManager::bestscoreSound)
        .Field("musicSource", &SoundManager::musicSource)
        .Field("musicClips", &SoundManager::musicClips)
        .Field("vocalClips", &SoundManager::vocalClips)
        .Field("gameOverVocalClip", &SoundManager::gameOverVocalClip)
        .Field("levelUpVocalClip", &SoundManager::levelUpVocalClip)
        .Field("musicIconToggle", &SoundManager::musicIconToggle)
        .Field("fxIconToggle", &SoundManager::fxIconToggle)
        .Operation("ToggleMusic", &SoundManager::ToggleMusic)
        .Operation("ToggleFx", &SoundManager::ToggleFx)
        .Operation("UpdateMusic", &SoundManager::UpdateMusic);
}

}  // namespace game
