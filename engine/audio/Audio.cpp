/*
 * Gives a source at most one mixer voice at a time: Play ends the old one before asking for the
 * next, and disabling or destroying the source ends it too. One-shots go through the world and
 * leave that voice alone.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace eng {

int SilentMixer::Play(const AudioClip& clip, float volume, bool loop) {
    const int id = next_++;
    if (loop) voices_[id] = {&clip, volume};
    return id;
}

void SilentMixer::SetVolume(int voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void AudioSource::OnStart() {
    if (playOnStart) Play();
}

void AudioSource::OnDestroy() { Stop(); }
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    voice_ = world().mixer().Play(*clip, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop() {
    if (voice_) world().mixer().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const { return voice_ && world().mixer().IsPlaying(voice_); }

void AudioSource::SetVolume(float v) {
    // The field keeps the raw value and the mixer gets the clamped one: 1.5 is stored as 1.5 but
    // played at 1.
    volume = v;
    if (voice_) world().mixer().SetVolume(voice_, std::clamp(v, 0.0f, 1.0f));
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
    if (!c) return;
    world().PlayEffect(c, volume * volumeScale, entity().Position());
}

}  // namespace eng
