// Sound on SDL2_mixer, through SDL's dummy audio device, which plays in real time into nothing.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>


#include "engine/core/Assets.h"
#include "engine/log/Log.h"
#include "platform/sdl/SdlMixer.h"
#include "support/UniqueSuffix.h"
#include "support/SkipOrFailInCi.h"

namespace {

void WriteLe(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit tone of `seconds`.
void WriteTone(const std::filesystem::path& file, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    out << "RIFF";
    WriteLe(out, 36 + samples * 2, 4);
    out << "WAVEfmt ";
    WriteLe(out, 16, 4);
    WriteLe(out, 1, 2);
    WriteLe(out, 1, 2);
    WriteLe(out, rate, 4);
    WriteLe(out, rate * 2, 4);
    WriteLe(out, 2, 2);
    WriteLe(out, 16, 2);
    out << "data";
    WriteLe(out, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        WriteLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))), 2);
}

struct MixerTest : ::testing::Test {
    std::filesystem::path dir;
    eng::Log log;
    std::unique_ptr<sdl::SdlMixer> mixer;
    eng::AudioClip shortClip, longClip, missing;

    void SetUp() override {
#ifdef __EMSCRIPTEN__
        // SDL's dummy sound device is fed from a thread of its own, which a build without threads
        // cannot start, and node has no Web Audio for the browser's device. The page test hears
        // the browser's (tests/web).
        GTEST_SKIP() << "no sound device under node";
#endif
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = std::filesystem::temp_directory_path() / ("cellfall-mixer-" + test::UniqueSuffix());
        std::filesystem::create_directories(dir);
        WriteTone(dir / "blip.wav", 0.05);
        WriteTone(dir / "music.wav", 3.0);
        shortClip = {"blip", dir / "blip.wav", 0.05};
        longClip = {"music", dir / "music.wav", 3.0};
        missing = {"gone", {}, 0};
        std::string why;
        mixer = sdl::SdlMixer::Open(log, why);
        if (!mixer) SKIP_OR_FAIL_IN_CI("no dummy sound device here: " << why);
    }
    void TearDown() override {
        mixer.reset();
        std::filesystem::remove_all(dir);
    }
};

bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST_F(MixerTest, LoopsPlayUntilStoppedAndOneShotsEnd) {
    const int music = mixer->Play(longClip, 0.5f, true);
    const int blip = mixer->Play(shortClip, 1, false);
    EXPECT_NE(music, 0);
    EXPECT_NE(blip, music);
    EXPECT_TRUE(mixer->IsPlaying(music));
    EXPECT_TRUE(Eventually([&] { return !mixer->IsPlaying(blip); })) << "a 50 ms clip ends";
    EXPECT_TRUE(mixer->IsPlaying(music));
    mixer->SetVolume(music, 0.1f);
    EXPECT_TRUE(mixer->IsPlaying(music));
    mixer->Stop(music);
    EXPECT_FALSE(mixer->IsPlaying(music));
    mixer->Stop(music);  // twice is harmless
    EXPECT_FALSE(mixer->IsPlaying(12345)) << "a voice never handed out";
}

TEST_F(MixerTest, ClipsWithoutAFileAreSilentButAnswerAsPlayed) {
    const int loop = mixer->Play(missing, 1, true);
    const int once = mixer->Play(missing, 1, false);
    EXPECT_NE(loop, 0);
    EXPECT_NE(once, 0);
    EXPECT_TRUE(mixer->IsPlaying(loop));
    EXPECT_FALSE(mixer->IsPlaying(once));
    mixer->Stop(loop);
    EXPECT_FALSE(mixer->IsPlaying(loop));

    eng::AudioClip broken{"broken", dir / "broken.wav", 0};
    std::ofstream(dir / "broken.wav") << "not a sound";
    const int bad = mixer->Play(broken, 1, false);
    EXPECT_FALSE(mixer->IsPlaying(bad));
    mixer->Play(broken, 1, false);
    int complaints = 0;
    for (const auto& line : log.Lines()) complaints += line.find("broken.wav") != std::string::npos;
    EXPECT_EQ(complaints, 1) << "a file that will not load is tried, and reported, once";
}

TEST_F(MixerTest, LoopingOggMusicStreamsOneTrackAtATime) {
    const std::filesystem::path sounds = std::filesystem::path(CELLFALL_ASSETS) / "sounds";
    const eng::AudioClip menu{"music0", sounds / "music0.ogg", 0}, game{"music1", sounds / "music1.ogg", 0};
    const int first = mixer->Play(menu, 0.7f, true);
    const int blip = mixer->Play(shortClip, 1, false);
    EXPECT_TRUE(mixer->IsPlaying(first));
    EXPECT_TRUE(mixer->IsPlaying(blip)) << "effects play beside the music";
    mixer->SetVolume(first, 0.2f);
    EXPECT_TRUE(mixer->IsPlaying(first));
    // The next track replaces the first, whose late stop (a scene going away) leaves it alone.
    const int second = mixer->Play(game, 0.7f, true);
    EXPECT_TRUE(mixer->IsPlaying(second));
    EXPECT_FALSE(mixer->IsPlaying(first));
    mixer->Stop(first);
    mixer->SetVolume(first, 1);
    EXPECT_TRUE(mixer->IsPlaying(second));
    mixer->Stop(second);
    EXPECT_FALSE(mixer->IsPlaying(second));
    // Played once, an Ogg clip is an effect like any other.
    const int once = mixer->Play(menu, 1, false);
    EXPECT_TRUE(mixer->IsPlaying(once));
    EXPECT_TRUE(std::none_of(log.Lines().begin(), log.Lines().end(),
                             [](const std::string& l) { return l.find("cannot be played") != std::string::npos; }));
}

TEST_F(MixerTest, AVoiceWhoseChannelWasTakenIsOver) {
    // More loops than channels: the first ones keep theirs, the rest are not heard at all.
    std::vector<int> voices;
    for (int i = 0; i < sdl::SdlMixer::kChannels + 3; ++i) voices.push_back(mixer->Play(longClip, 1, true));
    EXPECT_TRUE(mixer->IsPlaying(voices.front()));
    EXPECT_FALSE(mixer->IsPlaying(voices.back()));
    // A stopped voice frees its channel, and the next voice there is a new one.
    mixer->Stop(voices.front());
    const int next = mixer->Play(longClip, 1, false);
    EXPECT_TRUE(mixer->IsPlaying(next));
    EXPECT_FALSE(mixer->IsPlaying(voices.front()));
    mixer->SetVolume(voices.front(), 1);  // must not touch the new voice's channel
    EXPECT_TRUE(mixer->IsPlaying(next));
}

using Device = sdl::SdlMixer::Device;

TEST_F(MixerTest, TheDevicePausesWhenNothingPlaysAndClosesAfterAQuietWhile) {
    const double close = sdl::SdlMixer::kCloseAfterSeconds;
    EXPECT_EQ(mixer->device(), Device::Playing);
    mixer->Tend(100);
    EXPECT_EQ(mixer->device(), Device::Paused) << "nothing plays from the start";
    EXPECT_EQ(mixer->NextTendTime(100), 100 + close);

    // A sound resumes it and plays from its start; its end pauses it again.
    const int blip = mixer->Play(shortClip, 1, false);
    EXPECT_EQ(mixer->device(), Device::Playing);
    EXPECT_TRUE(mixer->IsPlaying(blip));
    mixer->Tend(100.5);
    EXPECT_EQ(mixer->device(), Device::Playing) << "paused in the middle of a sound";
    EXPECT_EQ(mixer->NextTendTime(100.5), std::nullopt);
    ASSERT_TRUE(Eventually([&] { return !mixer->IsPlaying(blip); }));
    mixer->Tend(101);
    EXPECT_EQ(mixer->device(), Device::Paused);
    mixer->Tend(101 + close * 0.9);
    EXPECT_EQ(mixer->device(), Device::Paused);
    mixer->Tend(101 + close);
    EXPECT_EQ(mixer->device(), Device::Closed);
    EXPECT_EQ(mixer->NextTendTime(101 + close), std::nullopt);
    // A voice from before the close is over, and touching it reaches no channel of the old device.
    mixer->SetVolume(blip, 0.5f);
    mixer->Stop(blip);
    EXPECT_FALSE(mixer->IsPlaying(blip));
    EXPECT_EQ(mixer->device(), Device::Closed);

    // Closed, the next sound opens it again: effects (kept across the close) and streamed music.
    const std::filesystem::path sounds = std::filesystem::path(CELLFALL_ASSETS) / "sounds";
    const eng::AudioClip track{"music0", sounds / "music0.ogg", 0};
    const int again = mixer->Play(shortClip, 1, false);
    EXPECT_EQ(mixer->device(), Device::Playing);
    EXPECT_TRUE(mixer->IsPlaying(again));
    mixer->Tend(200);
    mixer->Tend(200 + close);
    ASSERT_TRUE(Eventually([&] { return !mixer->IsPlaying(again); }));
    mixer->Tend(201);
    mixer->Tend(201 + close);
    ASSERT_EQ(mixer->device(), Device::Closed);
    const int music = mixer->Play(track, 0.5f, true);
    EXPECT_TRUE(mixer->IsPlaying(music));
    mixer->Tend(300 + close * 2);
    EXPECT_EQ(mixer->device(), Device::Playing) << "music keeps it playing, however long";
    // Stopping the music (music off, a scene without it) quiets the device at the next frame.
    mixer->Stop(music);
    mixer->Tend(400);
    EXPECT_EQ(mixer->device(), Device::Paused);
    EXPECT_TRUE(std::none_of(log.Lines().begin(), log.Lines().end(),
                             [](const std::string& l) { return l.find("cannot be played") != std::string::npos; }));
}

TEST_F(MixerTest, LoopsAskedForBeforeTheDeviceOpensStartWhenItDoes) {
    mixer.reset();  // one device at a time
    std::unique_ptr<sdl::SdlMixer> late = sdl::SdlMixer::Create(log);
    EXPECT_EQ(late->device(), Device::NotOpened);
    const int kept = late->Play(longClip, 0.5f, true);
    const int dropped = late->Play(longClip, 0.5f, true);
    const int effect = late->Play(shortClip, 1, false);
    late->SetVolume(kept, 0.2f);
    late->Stop(dropped);
    late->Tend(10);  // nothing to do without a device
    EXPECT_EQ(late->device(), Device::NotOpened);
    EXPECT_TRUE(late->IsPlaying(kept)) << "a loop is playing as far as the game can tell";
    EXPECT_FALSE(late->IsPlaying(dropped));
    EXPECT_FALSE(late->IsPlaying(effect)) << "an effect from before the first picture is not heard";

    std::string why;
    ASSERT_TRUE(late->OpenDevice(why)) << why;
    EXPECT_EQ(late->device(), Device::Playing);
    EXPECT_TRUE(late->IsPlaying(kept));
    EXPECT_FALSE(late->IsPlaying(dropped));
    late->Tend(11);
    EXPECT_EQ(late->device(), Device::Playing) << "the waiting loop really plays";
    late->Stop(kept);
    EXPECT_FALSE(late->IsPlaying(kept));
    late->Tend(12);
    EXPECT_EQ(late->device(), Device::Paused);
}

TEST_F(MixerTest, WithNoDeviceTheGameRunsSilentAndLoopsStillAnswer) {
    mixer.reset();
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<sdl::SdlMixer> mute = sdl::SdlMixer::Create(log);
    const int before = mute->Play(longClip, 1, true);
    std::string why;
    EXPECT_FALSE(mute->OpenDevice(why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(mute->device(), Device::Missing);
    EXPECT_TRUE(mute->IsPlaying(before));
    const int loop = mute->Play(longClip, 1, true);
    const int once = mute->Play(shortClip, 1, false);
    EXPECT_TRUE(mute->IsPlaying(loop));
    EXPECT_FALSE(mute->IsPlaying(once));
    mute->Stop(loop);
    EXPECT_FALSE(mute->IsPlaying(loop));
    mute->Tend(5);
    EXPECT_EQ(mute->NextTendTime(5), std::nullopt);
    EXPECT_FALSE(sdl::SdlMixer::Open(log, why)) << "Open answers null the same way";
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The window's mixer opens and closes its device on a thread of its own: the caller goes on at
// once, and sounds asked for meanwhile wait for the device.
TEST_F(MixerTest, InTheBackgroundSoundsWaitForTheDeviceCallsThatLeaveTheCallerFree) {
    mixer.reset();
    const double close = sdl::SdlMixer::kCloseAfterSeconds;
    std::unique_ptr<sdl::SdlMixer> bg = sdl::SdlMixer::Create(log, sdl::SdlMixer::DeviceCalls::Background);
    const int loop = bg->Play(longClip, 0.5f, true);
    std::string why;
    ASSERT_TRUE(bg->OpenDevice(why));
    EXPECT_EQ(bg->device(), Device::Opening);
    EXPECT_EQ(bg->NextTendTime(10), 10 + sdl::SdlMixer::kLookAgainSeconds) << "the loop looks again soon";
    const int effect = bg->Play(longClip, 1, false);
    EXPECT_TRUE(bg->IsPlaying(loop));
    EXPECT_TRUE(bg->IsPlaying(effect));
    bg->Settle();
    ASSERT_EQ(bg->device(), Device::Playing);
    bg->Tend(11);
    EXPECT_EQ(bg->device(), Device::Playing) << "both really play";
    EXPECT_TRUE(bg->IsPlaying(loop));
    EXPECT_TRUE(bg->IsPlaying(effect));
    bg->Stop(loop);
    bg->Stop(effect);

    // Closing: the call runs on; a sound asked for meanwhile opens it again once it has closed.
    bg->Tend(20);
    bg->Tend(20 + close);
    EXPECT_EQ(bg->device(), Device::Closing);
    const int again = bg->Play(longClip, 1, false);
    EXPECT_TRUE(bg->IsPlaying(again));
    EXPECT_NE(bg->device(), Device::Playing);
    bg->Settle();
    ASSERT_EQ(bg->device(), Device::Playing);
    EXPECT_TRUE(bg->IsPlaying(again));
    bg->Stop(again);

    // An effect that waited longer than it may is not heard late; a loop still starts.
    bg->Tend(30);
    bg->Tend(30 + close);
    const int stale = bg->Play(longClip, 1, false);
    const int music = bg->Play(longClip, 0.5f, true);
    std::this_thread::sleep_for(std::chrono::duration<double>(sdl::SdlMixer::kEffectWaitSeconds + 0.1));
    bg->Settle();
    EXPECT_FALSE(bg->IsPlaying(stale));
    EXPECT_TRUE(bg->IsPlaying(music));
    bg->Tend(31);
    EXPECT_EQ(bg->device(), Device::Playing);
}

TEST_F(MixerTest, InTheBackgroundAMissingDeviceIsToldOnceAndLoopsStillAnswer) {
    mixer.reset();
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<sdl::SdlMixer> bg = sdl::SdlMixer::Create(log, sdl::SdlMixer::DeviceCalls::Background);
    std::vector<std::string> told;
    bg->WhenMissing([&told](const std::string& why) { told.push_back(why); });
    const int loop = bg->Play(longClip, 1, true);
    std::string why;
    EXPECT_TRUE(bg->OpenDevice(why)) << "the outcome is not known yet";
    bg->Settle();
    EXPECT_EQ(bg->device(), Device::Missing);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].empty());
    EXPECT_TRUE(bg->IsPlaying(loop));
    bg->Tend(1);
    EXPECT_EQ(bg->NextTendTime(1), std::nullopt);
    EXPECT_EQ(told.size(), 1u);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
#endif
