#pragma once
// The sounds the game core plays, as the core asks for them: the clip that answers each event,
// the effects switch and volume they play at, and the music turned down under the pause panel.
// The scene's sound manager (game/frontend's SoundManager) is one. The core names no frontend
// type: the controller finds the scene's sounds by this kind (World::FindComponentOfKind).
#include "engine/core/Component.h"

namespace eng {
struct AudioClip;
}

namespace game {

class GameSounds : public eng::Component {
public:
    enum class Effect { ClearRow, Move, Rotate, MoveDown, Drop, GameOver, Error, Hold, BestScore, LevelUpVoice };

    // The clip that answers `effect`; none when the scene set none.
    virtual const eng::AudioClip* EffectClip(Effect effect) const = 0;
    // One of the voices that cheer two or three rows cleared at once, drawn from the world's
    // random engine; none for an empty list.
    virtual const eng::AudioClip* RowsVoice() = 0;
    // The effects switch, and the volume an effect plays at: `multiplier` times the effects
    // volume, kept within 0.05 to 1, then scaled by the player's effects volume.
    virtual bool EffectsOn() const = 0;
    virtual float EffectVolume(float multiplier) const = 0;
    // The music at a quarter of its volume while `dimmed` (the game paused), at its own after.
    virtual void DimMusic(bool dimmed) = 0;
};

}  // namespace game
