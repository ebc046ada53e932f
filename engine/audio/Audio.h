#pragma once
// Audio: the mixer behind an interface, audio sources and one-shot clips.
#include <map>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

// What a backend does with sound. Voices are numbered by the mixer; 0 is "no voice".
class Mixer {
public:
    virtual ~Mixer() = default;
    virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
};

// No sound device: keeps track of voices so that "is playing" answers as a player would expect.
// Looping voices play until stopped; others for the clip's length of wall-clock-free game time,
// which this mixer does not see, so they end at once.
class SilentMixer : public Mixer {
public:
    int Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override { voices_.erase(voice); }
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override { return voices_.count(voice) > 0; }

private:
    struct Voice {
        const AudioClip* clip;
        float volume;
    };
    std::map<int, Voice> voices_;
    int next_ = 1;
};

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool playOnStart = false;

    void OnStart() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float v);
    // Plays `c` once over whatever the source plays, at volume × scale.
    void PlayOneShot(const AudioClip* c, float volumeScale = 1);

private:
    int voice_ = 0;
};

}  // namespace eng
