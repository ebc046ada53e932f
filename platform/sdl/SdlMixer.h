#pragma once
// The engine's mixer on SDL2_mixer: every clip, short effect or long music, is a chunk played on
// one of 64 channels. Chunks are loaded the first time a clip plays and kept. A clip without a
// file is silent but still answers "playing" the way the silent mixer does, so the game behaves
// the same with and without its sound files.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/Audio.h"

namespace eng {
class Log;
}

namespace sdl {

class SdlMixer final : public eng::Mixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 64;

    // Opens the sound device; null, with the reason in `why`, when there is none.
    static std::unique_ptr<SdlMixer> Open(eng::Log& log, std::string& why);
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    int Play(const eng::AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;

private:
    explicit SdlMixer(eng::Log& log);
    Mix_Chunk* Chunk(const eng::AudioClip& clip);
    // The channel this voice still plays on, or -1 when another voice took it or it ended.
    int ChannelOf(int voice) const;

    struct Voice {
        int channel = -1;  // -1: a clip without sound
        bool loop = false;
    };
    eng::Log& log_;
    std::map<int, Voice> voices_;
    std::vector<int> channelVoice_;                 // the voice each channel last started
    std::map<std::string, Mix_Chunk*> chunks_;      // by file; null: it would not load
    int next_ = 1;
};

}  // namespace sdl
