#include "platform/sdl/SdlMixer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <SDL.h>

#include "engine/core/Assets.h"
#include "engine/log/Log.h"
#include "platform/sdl/AlsaQuiet.h"

namespace sdl {
namespace {

// SDL_mixer 2.6 keeps the id of the device it opened to itself; it is the one open device.
SDL_AudioDeviceID OpenDeviceId() {
    for (SDL_AudioDeviceID id = 2; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

// The sound drivers whose device SDL feeds from a thread of its own, which takes the device's
// lock each time round. Others run their own loop under that lock (PipeWire's, the browser's),
// which must not be kept waiting.
bool FedBySdlsThread() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver) return false;
    for (const char* known : {"alsa", "pulseaudio", "dummy", "disk", "sndio", "dsp"})
        if (SDL_strcmp(driver, known) == 0) return true;
    return false;
}

// SDL's reason for a failure, never empty: an empty outcome of a device call means it worked.
std::string Reason(const char* error) { return error && *error ? error : "no reason given"; }

std::string OpenAudio() {
    if (Mix_OpenAudio(SdlMixer::kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return Reason(Mix_GetError());
    return {};
}

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlMixer> SdlMixer::Create(eng::Log& log, DeviceCalls calls) {
    return std::unique_ptr<SdlMixer>(new SdlMixer(log, calls));
}

std::unique_ptr<SdlMixer> SdlMixer::Open(eng::Log& log, std::string& why) {
    std::unique_ptr<SdlMixer> mixer = Create(log);
    if (!mixer->OpenDevice(why)) return nullptr;
    return mixer;
}

SdlMixer::SdlMixer(eng::Log& log, DeviceCalls calls)
    : log_(log), channelVoice_(kChannels, 0), call_(calls == DeviceCalls::Background) {}

bool SdlMixer::OpenDevice(std::string& why) {
    if (device_ != Device::NotOpened) return device_ != Device::Missing;
    // Ogg for the music; wav needs no decoder. A missing decoder only silences those files.
    Call(Device::Opening, [] {
        QuietAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Reason(SDL_GetError());
        Mix_Init(MIX_INIT_OGG);
        if (std::string failed = OpenAudio(); !failed.empty()) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return failed;
        }
        return std::string();
    });
    if (device_ != Device::Missing) return true;
    why = missingWhy_;
    return false;
}

void SdlMixer::Call(Device during, DeviceCall::Call call) {
    device_ = during;
    call_.Start(std::move(call));
    // In line the call has ended already; in the background a later Tend takes it.
    if (!call_.background()) Poll(true);
}

void SdlMixer::Poll(bool wait) {
    const std::optional<std::string> outcome = call_.Take(wait);
    if (!outcome) return;
    if (device_ == Device::Opening) {
        if (outcome->empty()) Opened();
        else OpenFailed(*outcome);
    } else if (device_ == Device::Closing) {
        device_ = Device::Closed;
        // Something asked to play while it closed: straight back.
        if (!waiting_.empty()) Call(Device::Opening, OpenAudio);
    }
}

void SdlMixer::Opened() {
    Mix_AllocateChannels(kChannels);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // A device that came back in another format cannot play the chunks converted for the last.
    if (frequency_ && (frequency != frequency_ || format != format_ || channels != channels_)) {
        for (auto& [file, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        chunks_.clear();
    }
    frequency_ = frequency;
    format_ = format;
    channels_ = channels;
    device_ = Device::Playing;
    StartWaiting();
}

void SdlMixer::OpenFailed(const std::string& why) {
    const bool first = frequency_ == 0;
    device_ = Device::Missing;
    if (first) {
        missingWhy_ = why;
        if (call_.background() && whenMissing_) whenMissing_(why);
    } else {
        log_.Write("desktop: the sound device did not open again (" + why + "); the game runs silent");
    }
    StartWaiting();
}

void SdlMixer::StartWaiting() {
    const auto now = std::chrono::steady_clock::now();
    const std::map<int, Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& [voice, w] : waiting) {
        // With no device loops go on as silent loops; an effect is simply not heard.
        if (device_ == Device::Missing) {
            if (w.loop) voices_[voice] = {-1, true};
        } else if (w.loop || now - w.asked <= std::chrono::duration<double>(kEffectWaitSeconds)) {
            PlayOn(*w.clip, w.volume, w.loop, voice);
        }
    }
}

// Ends SDL's audio thread. Nothing plays (Tend checked), so only silent loops have voices left;
// the streams' decoders go with the device and are made again from the file when next played.
void SdlMixer::CloseNow() {
    // Closing waits for SDL's thread, which must get past the lock first.
    HoldThread(false);
    Mix_HaltMusic();
    for (auto& [file, music] : music_)
        if (music) Mix_FreeMusic(music);
    music_.clear();
    // The voices that had a channel or the music are over; their channels are gone with the
    // device, and no call may reach them until it opens again.
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
    std::erase_if(voices_, [](const auto& entry) { return entry.second.channel != -1; });
    musicVoice_ = 0;
    Call(Device::Closing, [] {
        Mix_CloseAudio();
        return std::string();
    });
}

SdlMixer::Readiness SdlMixer::Ready() {
    Poll(false);
    switch (device_) {
    case Device::Playing:
        return Readiness::Now;
    case Device::Paused:
        HoldThread(false);
        if (const SDL_AudioDeviceID id = OpenDeviceId()) SDL_PauseAudioDevice(id, 0);
        device_ = Device::Playing;
        return Readiness::Now;
    case Device::Closed:
        Call(Device::Opening, OpenAudio);
        if (device_ == Device::Playing) return Readiness::Now;
        return device_ == Device::Missing ? Readiness::Never : Readiness::Later;
    case Device::Opening:
    case Device::Closing:
        return Readiness::Later;
    case Device::NotOpened:
    case Device::Missing:
        return Readiness::Never;
    }
    return Readiness::Never;
}

void SdlMixer::HoldThread(bool hold) {
    if (hold == (heldDevice_ != 0)) return;
    if (hold) {
        if (!FedBySdlsThread()) return;
        heldDevice_ = OpenDeviceId();
        if (heldDevice_) SDL_LockAudioDevice(heldDevice_);
    } else {
        SDL_UnlockAudioDevice(heldDevice_);
        heldDevice_ = 0;
    }
}

bool SdlMixer::AnythingPlays() const { return Mix_PlayingMusic() != 0 || Mix_Playing(-1) > 0; }

void SdlMixer::Tend(double now) {
    Poll(false);
    if (device_ == Device::Playing && !AnythingPlays()) {
        if (const SDL_AudioDeviceID id = OpenDeviceId()) SDL_PauseAudioDevice(id, 1);
        device_ = Device::Paused;
        HoldThread(true);
        quietSince_ = now;
    } else if (device_ == Device::Paused && now - quietSince_ >= kCloseAfterSeconds) {
        CloseNow();
    }
}

std::optional<double> SdlMixer::NextTendTime(double now) const {
    if (device_ == Device::Paused) return quietSince_ + kCloseAfterSeconds;
    // A device call's end starts the sounds waiting for it, and pauses a device opened for none.
    if (call_.Running()) return now + kLookAgainSeconds;
    return std::nullopt;
}

void SdlMixer::Settle() {
    // Taking a close's outcome may start opening it again for a sound that waited.
    while (call_.Running()) Poll(true);
}

SdlMixer::~SdlMixer() {
    // A call still running ends first. Its outcome is only taken note of: the game (and the log
    // the mixer writes to) may be gone by now, and nothing waiting is started any more.
    if (const std::optional<std::string> outcome = call_.Take(true)) {
        if (device_ == Device::Opening) device_ = outcome->empty() ? Device::Playing : Device::Missing;
        else if (device_ == Device::Closing) device_ = Device::Closed;
    }
    HoldThread(false);
    if (device_ == Device::NotOpened || device_ == Device::Missing) return;
    // A closed device has nothing playing and no channels to halt (SDL_mixer freed them).
    if (device_ != Device::Closed) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    for (auto& [file, music] : music_)
        if (music) Mix_FreeMusic(music);
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    if (device_ != Device::Closed) Mix_CloseAudio();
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
    if (device_ == Device::NotOpened) {
        if (loop) waiting_[voice] = {&clip, volume, true, {}};
        return voice;
    }
    const Readiness ready = clip.path.empty() ? Readiness::Never : Ready();
    if (ready == Readiness::Now) return PlayOn(clip, volume, loop, voice);
    if (ready == Readiness::Later) waiting_[voice] = {&clip, volume, loop, std::chrono::steady_clock::now()};
    else if (loop) voices_[voice] = {-1, true};
    return voice;
}

int SdlMixer::PlayOn(const eng::AudioClip& clip, float volume, bool loop, int voice) {
    if (Streamed(clip, loop)) return PlayMusic(clip, volume, voice);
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
    waiting_.erase(voice);
    if (voice == musicVoice_ && voice != 0) {
        Mix_HaltMusic();
        musicVoice_ = 0;
    } else if (const int channel = ChannelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
    }
    voices_.erase(voice);
}

void SdlMixer::SetVolume(int voice, float volume) {
    if (auto it = waiting_.find(voice); it != waiting_.end()) it->second.volume = volume;
    if (voice == musicVoice_ && voice != 0) Mix_VolumeMusic(MixVolume(volume));
    else if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlMixer::IsPlaying(int voice) const {
    if (waiting_.count(voice)) return true;
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (it->second.channel == kMusicChannel) return voice == musicVoice_ && Mix_PlayingMusic() != 0;
    if (it->second.channel < 0) return it->second.loop;
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace sdl
