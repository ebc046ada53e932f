// The sound manager's start-up with the stored switches, the toggles, background music and icons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "support/UniqueSuffix.h"
#include "engine/core/World.h"
#include "game/frontend/ApplicationManager.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/IconToggle.h"
#include "game/frontend/SoundManager.h"

namespace {

using game::ApplicationManager;
using game::IconToggle;
using game::SoundManager;

// Remembers every voice started, so that a restart from the beginning can be told from music
// that simply goes on.
class RecordingMixer : public eng::Mixer {
public:
    // One record per Play call. The clip's name is kept as a string, so the record can be compared
    // without the clip itself.
    struct PlayCall {
        std::string clip;
        float volume;
        bool loop;
    };
    std::vector<PlayCall> plays;

    int Play(const eng::AudioClip& clip, float volume, bool loop) override {
        plays.push_back({clip.name, volume, loop});
        const int id = next_++;
        // Nothing here ever lets a clip run out, so only looping voices are kept as live. A voice
        // started with loop false counts as not playing from the start.
        if (loop) live_.insert(id);
        return id;
    }
    void Stop(int voice) override { live_.erase(voice); }
    // Volume changes to a running voice are not recorded. Tests check the source's own volume, or
    // the volume that was handed over with Play.
    void SetVolume(int, float) override {}
    bool IsPlaying(int voice) const override { return live_.count(voice) > 0; }

private:
    std::set<int> live_;
    // Ids count up and are not reused, so stopping an old voice cannot end one that was started
    // later.
    int next_ = 1;
};

struct SoundManagerTest : ::testing::Test {
    eng::TypeRegistry types;
    RecordingMixer mixer;
    std::unique_ptr<eng::World> world;
    // The clips hold no sound. Tests tell them apart by address, or by name in the mixer's
    // records.
    eng::AudioClip track0{"music0", {}, 0}, track1{"music1", {}, 0}, track2{"music2", {}, 0};
    eng::SpriteAsset onPic{"on", {}, 0, 0}, offPic{"off", {}, 0, 0};
    IconToggle* musicIcon = nullptr;
    IconToggle* fxIcon = nullptr;
    eng::AudioSource* source = nullptr;

    void SetUp() override {
        eng::RegisterEngineTypes(types);
        game::RegisterFrontendTypes(types);
        world = std::make_unique<eng::World>(types);
        world->store().OpenInMemory();
        world->SetMixer(&mixer);
    }
    void TearDown() override {
        world.reset();
    }
    void Frame() {
        world->input().BeginFrame();
        world->RunFrame(1.0 / 60);
    }
    void Stored(int music, int fx) {
        world->store().Set("kayit_music", music);
        world->store().Set("kayit_fx", fx);
    }
    IconToggle* MakeIcon(const std::string& name) {
        eng::Entity* e = world->CreateEntity(name);
        world->AddComponent<eng::Image>(*e);
        auto* icon = world->AddComponent<IconToggle>(*e);
        icon->iconTrue = &onPic;
        icon->iconFalse = &offPic;
        return icon;
    }
    static const eng::SpriteAsset* Shown(const IconToggle* icon) { return icon->GetComponent<eng::Image>()->sprite; }

    // The icons are made first, so they have found their images by the time the manager starts.
    SoundManager* MakeManager(const std::function<void(SoundManager&)>& setup = {}) {
        musicIcon = MakeIcon("MusicIcon");
        fxIcon = MakeIcon("FxIcon");
        eng::Entity* e = world->CreateEntity("SoundManager");
        source = world->AddComponent<eng::AudioSource>(*e);
        auto* sm = world->AddComponent<SoundManager>(*e);
        sm->musicSource = source;
        sm->musicClips = {&track0, &track1, &track2};
        sm->musicIconToggle = musicIcon;
        sm->fxIconToggle = fxIcon;
        // Runs after the usual wiring and before the first frame, so a test can replace any field
        // that start-up reads, for example to take the source away or shorten the track list.
        if (setup) setup(*sm);
        Frame();
        return sm;
    }
    // With three tracks a test cannot know which one start-up picks, so it accepts any of them.
    bool IsTrack(const eng::AudioClip* c) const { return c == &track0 || c == &track1 || c == &track2; }
};

TEST_F(SoundManagerTest, FirstRunTurnsBothSwitchesOffAndStoresZeros) {
    // Nothing is stored yet. musicEnabled is true unless a test changes it, so it is the missing
    // key that turns the music off here.
    SoundManager* sm = MakeManager();
    ASSERT_TRUE(world->store().Has("kayit_music"));
    ASSERT_TRUE(world->store().Has("kayit_fx"));
    // The fallback of -1 keeps a missing key from looking like a stored 0.
    EXPECT_EQ(world->store().Get("kayit_music", -1), 0);
    EXPECT_EQ(world->store().Get("kayit_fx", -1), 0);
    EXPECT_FALSE(sm->musicEnabled);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(sm->fxEnabled);
    EXPECT_EQ(Shown(fxIcon), &offPic);
    EXPECT_EQ(Shown(musicIcon), &offPic);  // the stored switch, not the icon's default
    EXPECT_EQ(ApplicationManager::Music(*world), 0);
    EXPECT_EQ(ApplicationManager::Fx(*world), 0);
}

TEST_F(SoundManagerTest, StoredOnSwitchesPlayMusicAtItsVolumeAndTurnEffectsOn) {
    Stored(1, 1);
    SoundManager* sm = MakeManager();
    EXPECT_TRUE(sm->musicEnabled);
    EXPECT_TRUE(sm->fxEnabled);
    EXPECT_EQ(Shown(fxIcon), &onPic);
    ASSERT_TRUE(source->IsPlaying());
    EXPECT_TRUE(IsTrack(source->clip));
    EXPECT_TRUE(source->loop);
    // 0.7 is the manager's own default for musicVolume, as MakeManager does not set it.
    EXPECT_FLOAT_EQ(source->volume, 0.7f);
    // The track chosen first goes on: the music-on branch does not restart it.
    ASSERT_EQ(mixer.plays.size(), 1u);
    // The mixer saw 0.7 in the Play call itself, so the volume has to be set before the track is
    // started, not after.
    EXPECT_FLOAT_EQ(mixer.plays[0].volume, 0.7f);

    const nlohmann::json dump = sm->DumpMusic();
    EXPECT_EQ(dump["playing"], true);
    EXPECT_EQ(dump["clip"], source->clip->name);
    EXPECT_FLOAT_EQ(dump["volume"].get<float>(), 0.7f);
}

TEST_F(SoundManagerTest, StoredMusicOnStartsMusicInASceneThatHadItOff) {
    Stored(1, 0);
    // The scene says off and the store says 1. The stored value wins, and the music is started
    // exactly once.
    SoundManager* sm = MakeManager([](SoundManager& s) { s.musicEnabled = false; });
    EXPECT_TRUE(sm->musicEnabled);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(mixer.plays.size(), 1u);
    EXPECT_FALSE(sm->fxEnabled);
}

TEST_F(SoundManagerTest, OtherStoredValuesLeaveTheScenesSwitchesAlone) {
    // Only 0 and 1 decide a switch. The 2 leaves music at its default of on, and the 7 leaves
    // effects off as the setup put them.
    Stored(2, 7);
    SoundManager* sm = MakeManager([](SoundManager& s) { s.fxEnabled = false; });
    EXPECT_TRUE(sm->musicEnabled);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(sm->fxEnabled);
    // The odd numbers are kept as they are, both in ApplicationManager and in the store, and are
    // not turned into 0 or 1.
    EXPECT_EQ(ApplicationManager::Music(*world), 2);
    EXPECT_EQ(ApplicationManager::Fx(*world), 7);
    EXPECT_EQ(world->store().Get("kayit_music"), 2);
    EXPECT_EQ(world->store().Get("kayit_fx"), 7);
}

TEST_F(SoundManagerTest, TogglesStoreTheSwitchAtOnceAndLeaveTheOtherSwitchAlone) {
    SoundManager* sm = MakeManager();  // first run: both off

    // No frame is run between a toggle and its checks, so the store, the source and the icon must
    // all have changed within the call.
    sm->ToggleMusic();
    EXPECT_EQ(world->store().Get("kayit_music"), 1);
    EXPECT_EQ(ApplicationManager::Music(*world), 1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(Shown(musicIcon), &onPic);
    EXPECT_EQ(world->store().Get("kayit_fx"), 0);
    EXPECT_FALSE(sm->fxEnabled);

    // Counted before the effects toggle, to show that it neither starts nor restarts a track.
    const std::size_t plays = mixer.plays.size();
    sm->ToggleFx();
    EXPECT_EQ(world->store().Get("kayit_fx"), 1);
    EXPECT_EQ(ApplicationManager::Fx(*world), 1);
    EXPECT_EQ(Shown(fxIcon), &onPic);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(mixer.plays.size(), plays);

    sm->ToggleMusic();
    EXPECT_EQ(world->store().Get("kayit_music"), 0);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Shown(musicIcon), &offPic);
    EXPECT_EQ(world->store().Get("kayit_fx"), 1);
    EXPECT_TRUE(sm->fxEnabled);
}

TEST_F(SoundManagerTest, SwitchesFlippedJustBeforeQuittingAreOnDisk) {
    const auto dir = std::filesystem::temp_directory_path() / ("cf_sound_" + test::UniqueSuffix());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(world->store().Open(dir, world->log()));
    SoundManager* sm = MakeManager();
    sm->ToggleMusic();
    sm->ToggleFx();
    world->Quit();  // no scene load in between

    eng::Log log;
    eng::Store reopened;
    ASSERT_TRUE(reopened.Open(dir, log));
    EXPECT_EQ(reopened.Get("kayit_music"), 1);
    EXPECT_EQ(reopened.Get("kayit_fx"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(SoundManagerTest, AGameAfterAnEndedOneReadsItsOwnStoredSwitches) {
    // This first call loads the switches from the empty store, which gives 0.
    EXPECT_EQ(ApplicationManager::Music(*world), 0);
    world->store().Set("kayit_music", 1);  // written behind its back: the loaded value stands
    EXPECT_EQ(ApplicationManager::Music(*world), 0);

    world.reset();  // that game is over; the next one keeps its own store
    world = std::make_unique<eng::World>(types);
    world->store().OpenInMemory();
    world->SetMixer(&mixer);
    Stored(1, 1);
    // ResetForTests is deliberately not called between the two worlds. If the 0 loaded for the
    // first world were still in use, both switches would come out off.
    SoundManager* sm = MakeManager();
    EXPECT_TRUE(sm->musicEnabled);
    EXPECT_TRUE(sm->fxEnabled);
    EXPECT_EQ(ApplicationManager::Fx(*world), 1);
}

TEST_F(SoundManagerTest, MusicSwitchedOnAgainRestartsAtTheFullVolume) {
    Stored(1, 1);
    SoundManager* sm = MakeManager();
    // Lowers the volume to 0.7 * 0.25 = 0.175. Switching the music on again has to bring back 0.7
    // and not go on from there.
    source->SetVolume(sm->musicVolume * 0.25f);  // as the pause lowers it
    sm->ToggleMusic();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(mixer.plays.size(), 1u);
    sm->ToggleMusic();
    ASSERT_EQ(mixer.plays.size(), 2u);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(mixer.plays[1].loop);
    EXPECT_FLOAT_EQ(mixer.plays[1].volume, 0.7f);
    EXPECT_FLOAT_EQ(source->volume, 0.7f);
}

TEST_F(SoundManagerTest, AOneTrackListAlwaysRestartsThatTrack) {
    Stored(1, 1);
    // With a single clip the random choice has one possible result, so a restart must also work
    // when the same track comes up again.
    SoundManager* sm = MakeManager([this](SoundManager& s) { s.musicClips = {&track1}; });
    for (int i = 0; i < 3; ++i) {
        sm->ToggleMusic();
        sm->ToggleMusic();
    }
    // One start at start-up and one for each of the three off-and-on pairs: 1 + 3 = 4.
    ASSERT_EQ(mixer.plays.size(), 4u);
    for (const auto& p : mixer.plays) EXPECT_EQ(p.clip, "music1");
}

TEST_F(SoundManagerTest, UpdateMusicActsOnlyWhenSwitchAndSourceDisagree) {
    Stored(1, 1);
    SoundManager* sm = MakeManager();
    struct Case {
        bool enabled, playingBefore, playingAfter;
        int musicAfter;  // 5 = left as it was
        bool startsTrack;
    };
    // All four pairs of switch and source. In the first two they agree and nothing is touched. In
    // the third a track starts and 1 is stored, and in the fourth the source stops and 0 is
    // stored.
    const Case cases[] = {
        {true, true, true, 5, false},
        {false, false, false, 5, false},
        {true, false, true, 1, true},
        {false, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", playing " << c.playingBefore);
        // Puts the source into the wanted state without the manager. It must loop, because the
        // mixer reports only looping voices as playing.
        if (c.playingBefore && !source->IsPlaying()) {
            source->clip = &track0;
            source->loop = true;
            source->Play();
        }
        if (!c.playingBefore) source->Stop();
        sm->musicEnabled = c.enabled;
        // 5 is neither of the values UpdateMusic stores in this table, so finding it afterwards
        // proves that nothing was written.
        ApplicationManager::SetMusic(*world, 5);
        // Taken after the preparation above, whose own Play call would otherwise be counted as a
        // start by UpdateMusic.
        const std::size_t plays = mixer.plays.size();
        sm->UpdateMusic();
        EXPECT_EQ(source->IsPlaying(), c.playingAfter);
        EXPECT_EQ(ApplicationManager::Music(*world), c.musicAfter);
        EXPECT_EQ(world->store().Get("kayit_music"), c.musicAfter);
        EXPECT_EQ(mixer.plays.size(), plays + (c.startsTrack ? 1 : 0));
    }
}

TEST_F(SoundManagerTest, GetRandomClipDrawsUniformlyFromTheWorldsRandom) {
    SoundManager* sm = MakeManager();
    const std::vector<const eng::AudioClip*> clips = {&track0, &track1, &track2};
    world->random().Seed(99);
    // A second generator with the same seed foretells each draw. The upper bound of Range is
    // exclusive: (0, 3) gives 0 to 2, the indexes of the three clips.
    eng::Random expected(99);
    std::set<const eng::AudioClip*> seen;
    for (int i = 0; i < 60; ++i) {
        const eng::AudioClip* c = sm->GetRandomClip(clips);
        EXPECT_EQ(c, clips[static_cast<std::size_t>(expected.Range(0, 3))]);
        seen.insert(c);
        if (i == 30) {
            // Asked for in the middle of the loop on purpose. If the empty list used up a random
            // number, the two generators would be out of step from the next round on.
            EXPECT_EQ(sm->GetRandomClip({}), nullptr);  // and draws nothing
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SoundManagerTest, MissingSourceOrTracksLeaveTheMusicSilent) {
    Stored(1, 1);
    SoundManager* sm = MakeManager([](SoundManager& s) { s.musicSource.reset(); });
    EXPECT_TRUE(mixer.plays.empty());
    EXPECT_TRUE(sm->musicEnabled);
    // Off and on again, so the switch ends where it began, and neither step may fail for want of a
    // source.
    sm->ToggleMusic();
    sm->ToggleMusic();
    EXPECT_TRUE(mixer.plays.empty());
    EXPECT_EQ(sm->DumpMusic(), (nlohmann::json{{"playing", false}, {"clip", nullptr}, {"volume", nullptr}}));

    sm->musicSource = source;
    sm->musicClips.clear();
    // The source is back but the list is empty, so GetRandomClip returns null and
    // PlayBackgroundMusic has to take that without starting anything.
    sm->PlayBackgroundMusic(sm->GetRandomClip(sm->musicClips));
    // The switch is on and the source is silent, which would normally start a track, but there is
    // none to choose.
    sm->UpdateMusic();
    EXPECT_TRUE(mixer.plays.empty());
    EXPECT_EQ(sm->DumpMusic()["playing"], false);
}

TEST_F(SoundManagerTest, IconToggleNeedsItsImageAndBothPictures) {
    IconToggle* icon = MakeIcon("Icon");
    eng::Image* image = icon->GetComponent<eng::Image>();
    // The opposite of the state asked for next, so the check after the frame can tell which of the
    // two won.
    icon->defaultIconState = false;
    // Before its start-up: shown at once, and the start keeps it rather than the default (the
    // sound manager may start first and show the stored switch).
    icon->ToggleIcon(true);
    EXPECT_EQ(image->sprite, &onPic);
    Frame();
    EXPECT_EQ(image->sprite, &onPic);
    icon->ToggleIcon(false);
    EXPECT_EQ(image->sprite, &offPic);
    icon->ToggleIcon(true);
    EXPECT_EQ(image->sprite, &onPic);
    // With one picture missing, the toggle leaves the image as it was, even though the call asks
    // for a change.
    icon->iconFalse = nullptr;
    icon->ToggleIcon(false);
    EXPECT_EQ(image->sprite, &onPic);

    eng::Entity* bare = world->CreateEntity("NoImage");
    auto* lonely = world->AddComponent<IconToggle>(*bare);
    lonely->iconTrue = &onPic;
    lonely->iconFalse = &offPic;
    Frame();
    lonely->ToggleIcon(false);  // nothing to show it on; nothing happens
    // The one component is the toggle itself: no Image was added to make up for the missing one.
    EXPECT_EQ(bare->components().size(), 1u);
}

TEST_F(SoundManagerTest, SceneDataSetsTheFieldsAndButtonsReachTheToggles) {
    const auto dir = std::filesystem::temp_directory_path() / ("cf_sound_scene_" + test::UniqueSuffix());
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "S.json") << R"({"entities": [
      {"name": "Music", "components": [{"type": "AudioSource"}]},
      {"name": "FxIcon", "components": [{"type": "Image"},
        {"type": "IconToggle", "iconTrue": "icons/fx_on", "iconFalse": "icons/fx_off", "defaultIconState": false}]},
      {"name": "Sound", "components": [{"type": "SoundManager", "musicSource": "@Music",
        "musicClips": ["sounds/music0", "sounds/music1"], "vocalClips": ["sounds/vocal0"],
        "musicVolume": 0.5, "fxVolume": 0.25, "musicEnabled": false, "fxEnabled": true,
        "moveSound": "sounds/moveSound", "levelUpVocalClip": "sounds/levelUpVocalClip",
        "fxIconToggle": "@FxIcon", "musicIconToggle": null}]},
      {"name": "MusicButton", "components": [{"type": "Button",
        "onClick": [{"target": "@Sound", "type": "SoundManager", "operation": "ToggleMusic"}]}]},
      {"name": "FxButton", "components": [{"type": "Button",
        "onClick": [{"target": "@Sound", "type": "SoundManager", "operation": "ToggleFx"}]}]}
    ]})";
    world->SetSceneFolder(dir / "scenes");
    world->assets().SetRoot(dir);  // no sound files: silent clips that still carry their names
    world->LoadSceneNow("S");
    std::filesystem::remove_all(dir);

    auto* sm = world->FindComponent<SoundManager>();
    ASSERT_NE(sm, nullptr);
    ASSERT_EQ(sm->musicClips.size(), 2u);
    EXPECT_EQ(sm->musicClips[1]->name, "music1");
    ASSERT_EQ(sm->vocalClips.size(), 1u);
    EXPECT_EQ(sm->moveSound->name, "moveSound");
    EXPECT_EQ(sm->levelUpVocalClip->name, "levelUpVocalClip");
    EXPECT_FLOAT_EQ(sm->musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(sm->fxVolume, 0.25f);
    EXPECT_FALSE(sm->musicEnabled);
    ASSERT_TRUE(sm->musicSource);
    EXPECT_FALSE(sm->musicIconToggle);
    ASSERT_TRUE(sm->fxIconToggle);
    EXPECT_EQ(sm->fxIconToggle->iconTrue->name, "fx_on");

    Frame();  // first run: both switches off
    EXPECT_EQ(sm->fxIconToggle->GetComponent<eng::Image>()->sprite->name, "fx_off");
    ASSERT_TRUE(world->Click(*world->FindByName("MusicButton")));
    ASSERT_TRUE(world->Click(*world->FindByName("FxButton")));
    EXPECT_TRUE(sm->musicEnabled);
    EXPECT_TRUE(sm->fxEnabled);
    EXPECT_EQ(world->store().Get("kayit_music"), 1);
    EXPECT_EQ(world->store().Get("kayit_fx"), 1);
    EXPECT_EQ(sm->DumpMusic()["playing"], true);
    EXPECT_FLOAT_EQ(sm->DumpMusic()["volume"].get<float>(), 0.5f);
}

}  // namespace
