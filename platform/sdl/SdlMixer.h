#pragma once
// The engine's mixer on SDL2_mixer: every clip, short effect or long music, is a chunk played on
// one of 64 channels. Chunks are loaded the first time a clip plays and kept. A clip without a
// file is silent but still answers "playing" the way the silent mixer does, so the game behaves
// the same with and without its sound files.
//
// The sound device is opened apart from the mixer, once the window shows its first picture:
// opening it (ALSA probing, a sound server) is no part of what the player waits for. Loops asked
// for before then start when it opens; effects asked for before then are not heard. While
// nothing plays the device is paused at once, and closed after kCloseAfterSeconds of quiet: even
// paused, SDL's audio thread would wake about 40 times a second to hand the device silence
// (HoldThread keeps it waiting meanwhile), and a closed device leaves no thread at all. The next
// sound resumes it, or opens it again, before it plays, so it starts from its first sample.
//
// The window opens and closes the device in the background (DeviceCalls::Background): each
// takes tens of milliseconds, which would make a frame late and hold back the picture of a
// press. Sounds asked for while the device is being opened or closed wait for it and start as
// soon as it is there (an effect only while it still goes with what it was for).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/Audio.h"
#include "platform/sdl/DeviceCall.h"

namespace eng {
class Log;
}

namespace sdl {

class SdlMixer final : public eng::Mixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 64;
    static constexpr double kCloseAfterSeconds = 2.0;

    enum class Device {
        NotOpened,  // OpenDevice not called yet
        Opening,    // a device call is opening it (the first time or again)
        Playing,
        Paused,     // open, nothing playing
        Closing,    // a device call is closing it
        Closed,     // quiet for kCloseAfterSeconds; the next sound opens it again
        Missing,    // it would not open: the game runs silent
    };
    enum class DeviceCalls {
        InLine,      // opened and closed inside the call that asks for it
        Background,  // on a thread of its own; Tend takes the outcome
    };
    // The longest an effect waits for the device; later it would no longer go with its moment.
    static constexpr double kEffectWaitSeconds = 0.25;
    // How often the loop looks whether a device call running in the background has ended.
    static constexpr double kLookAgainSeconds = 0.004;

    // A mixer whose device is not open yet.
    static std::unique_ptr<SdlMixer> Create(eng::Log& log, DeviceCalls calls = DeviceCalls::InLine);
    // Create and OpenDevice at once; null, with the reason in `why`, when there is no device.
    static std::unique_ptr<SdlMixer> Open(eng::Log& log, std::string& why);
    // Opens the sound device and starts the loops asked for until now; false, with the reason in
    // `why`, when there is none (the mixer then stays silent, answering as the silent mixer does).
    // In the background it only starts opening and answers true: a failure found later is told
    // to WhenMissing's listener.
    bool OpenDevice(std::string& why);
    void WhenMissing(std::function<void(const std::string& why)> listener) { whenMissing_ = std::move(listener); }
    // Once a frame, with the time in seconds: takes the outcome of a device call that ended,
    // pauses the device when nothing plays, and closes it once nothing has played for
    // kCloseAfterSeconds.
    void Tend(double now);
    // When Tend next has something to do without any new sound: nullopt for nothing.
    std::optional<double> NextTendTime(double now) const;
    // Waits for a device call still running and takes its outcome.
    void Settle();
    Device device() const { return device_; }
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    int Play(const eng::AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;

private:
    SdlMixer(eng::Log& log, DeviceCalls calls);
    // Device calls: `during` is the state while `call` runs; Poll takes the outcome once it ended.
    void Call(Device during, DeviceCall::Call call);
    void Poll(bool wait);
    void Opened();
    void OpenFailed(const std::string& why);
    void CloseNow();
    // A paused device's thread still wakes about 40 times a second to hand the device silence;
    // while the mixer holds the device's lock it waits on that instead, and costs nothing. The
    // main thread's own SDL_mixer calls take the lock again as they would (SDL's locks may be
    // taken again by the thread that holds them); the lock is let go before a sound resumes the
    // device and before it closes, which waits for that thread.
    void HoldThread(bool hold);
    // The sounds that waited for the device, started on it now it is there (or gone for good).
    void StartWaiting();
    enum class Readiness { Now, Later, Never };
    // Makes the device ready to play a sound: now, once a device call ends, or never.
    Readiness Ready();
    bool AnythingPlays() const;
    int PlayOn(const eng::AudioClip& clip, float volume, bool loop, int voice);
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
    struct Waiting {
        const eng::AudioClip* clip;
        float volume;
        bool loop;
        std::chrono::steady_clock::time_point asked;
    };
    // Loops asked for before the device opened, and sounds asked for while a call opens or closes it.
    std::map<int, Waiting> waiting_;
    Device device_ = Device::NotOpened;
    DeviceCall call_;
    std::function<void(const std::string&)> whenMissing_;
    std::string missingWhy_;  // why the first opening failed
    double quietSince_ = 0;
    SDL_AudioDeviceID heldDevice_ = 0;  // the paused device whose lock the mixer holds
    // The device's format when it was last open: chunks are kept in it across a close.
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
};

}  // namespace sdl
