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
    // Looping Ogg clips are music: streamed from the file rather than decoded whole (a track is
    // megabytes of samples), one at a time, as SDL_mixer plays music. A new one replaces the last.
    static bool Streamed(const eng::AudioClip& clip, bool loop);
    Mix_Music* Music(const eng::AudioClip& clip);
    int PlayMusic(const eng::AudioClip& clip, float volume, int voice);
    // The channel this voice still plays on, or -1 when another voice took it or it ended.
    int ChannelOf(int voice) const;

    static constexpr int kMusicChannel = -2;
    struct Voice {
        int channel = -1;  // -1: a clip without sound; kMusicChannel: the streamed music
        bool loop = false;
    };
    eng::Log& log_;
    std::map<int, Voice> voices_;
    std::vector<int> channelVoice_;                 // the voice each channel last started
    std::map<std::string, Mix_Chunk*> chunks_;      // by file; null: it would not load
    std::map<std::string, Mix_Music*> music_;       // likewise
    int musicVoice_ = 0;                            // the voice the music plays for, if any
    int next_ = 1;
};

}  // namespace sdl
