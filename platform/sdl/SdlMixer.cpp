#include "platform/sdl/SdlMixer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <SDL.h>

#include "engine/core/Assets.h"
#include "engine/log/Log.h"

namespace sdl {
namespace {

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlMixer> SdlMixer::Open(eng::Log& log, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // Ogg for the music; wav needs no decoder. A missing decoder only silences those files.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlMixer>(new SdlMixer(log));
}

SdlMixer::SdlMixer(eng::Log& log) : log_(log), channelVoice_(kChannels, 0) {}

SdlMixer::~SdlMixer() {
    Mix_HaltMusic();
    for (auto& [file, music] : music_)
        if (music) Mix_FreeMusic(music);
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixer::Chunk(const eng::AudioClip& clip) {
    if (clip.path.empty()) return nullptr;
    const std::string file = clip.path.string();
    auto [it, fresh] = chunks_.try_emplace(file, nullptr);
    if (fresh) {
        // The file is closed here rather than by the mixer: SDL_mixer 2.6 leaves it open when
        // it does not recognise the format.
        if (SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb")) {
            it->second = Mix_LoadWAV_RW(source, 0);
            SDL_RWclose(source);
        }
        if (!it->second) log_.Write("desktop: " + file + ": cannot be played (" + Mix_GetError() + "); it stays silent");
    }
    return it->second;
}

bool SdlMixer::Streamed(const eng::AudioClip& clip, bool loop) {
    std::string extension = clip.path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return loop && extension == ".ogg";
}

Mix_Music* SdlMixer::Music(const eng::AudioClip& clip) {
    const std::string file = clip.path.string();
    auto [it, fresh] = music_.try_emplace(file, nullptr);
    if (fresh) {
        it->second = Mix_LoadMUS(file.c_str());
        if (!it->second) log_.Write("desktop: " + file + ": cannot be played (" + Mix_GetError() + "); it stays silent");
    }
    return it->second;
}

int SdlMixer::PlayMusic(const eng::AudioClip& clip, float volume, int voice) {
    Mix_Music* music = Music(clip);
    if (!music || Mix_PlayMusic(music, -1) != 0) {
        voices_[voice] = {-1, true};  // silent, but playing as far as the game can tell
        return voice;
    }
    Mix_VolumeMusic(MixVolume(volume));
    if (musicVoice_) voices_.erase(musicVoice_);  // replaced: that voice is over
    musicVoice_ = voice;
    voices_[voice] = {kMusicChannel, true};
    return voice;
}

int SdlMixer::Play(const eng::AudioClip& clip, float volume, bool loop) {
    const int voice = next_++;
    if (!clip.path.empty() && Streamed(clip, loop)) return PlayMusic(clip, volume, voice);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) {
        if (loop) voices_[voice] = {-1, true};
        return voice;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return voice;  // every channel busy: this one is not heard
    Mix_Volume(channel, MixVolume(volume));
    // The voice that played here before has ended; forgetting it keeps the table small.
    voices_.erase(channelVoice_[static_cast<std::size_t>(channel)]);
    channelVoice_[static_cast<std::size_t>(channel)] = voice;
    voices_[voice] = {channel, loop};
    return voice;
}

int SdlMixer::ChannelOf(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.channel < 0) return -1;
    const int channel = it->second.channel;
    return channelVoice_[static_cast<std::size_t>(channel)] == voice ? channel : -1;
}

void SdlMixer::Stop(int voice) {
    if (voice == musicVoice_ && voice != 0) {
        Mix_HaltMusic();
        musicVoice_ = 0;
    } else if (const int channel = ChannelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
    }
    voices_.erase(voice);
}

void SdlMixer::SetVolume(int voice, float volume) {
    if (voice == musicVoice_ && voice != 0) Mix_VolumeMusic(MixVolume(volume));
    else if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlMixer::IsPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (it->second.channel == kMusicChannel) return voice == musicVoice_ && Mix_PlayingMusic() != 0;
    if (it->second.channel < 0) return it->second.loop;
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace sdl
