// How long a sound clip plays, as the asset store reads it from the file's headers: the shipped
// WAV effects and Ogg Vorbis music, and files cut short or damaged.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/ClipLength.h"
#include "engine/core/Assets.h"
#include "engine/log/Log.h"

namespace {
namespace fs = std::filesystem;

const fs::path kAssets = CELLFALL_ASSETS;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClipFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cellfall-clips-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST(ClipLength, TheStoreGivesEveryShippedClipItsPlayingTime) {
    eng::AssetStore store;
    store.SetRoot(kAssets);
    eng::Log log;
    struct Case {
        const char* name;
        double seconds;
    };
    // The music lengths are what ogginfo reports; the effects' are their sample counts at 44.1 kHz.
    for (const Case& c : {Case{"sounds/music0", 38.4}, Case{"sounds/music1", 43.2}, Case{"sounds/moveSound", 0.05},
                          Case{"sounds/vocal0", 28628.0 / 44100}}) {
        const eng::AudioClip* clip = store.Clip(c.name, log);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length, c.seconds, 0.001) << c.name << " (" << clip->path << ")";
    }
}

TEST_F(ClipFiles, AnOggFileCutShortCountsUpToItsLastWholePageAndADamagedOneIsNotGuessed) {
    const std::string whole = Bytes(kAssets / "sounds/music0.ogg");
    ASSERT_GT(whole.size(), 100000u);
    const double full = eng::OggVorbisLength(Write("whole.ogg", whole));
    ASSERT_NEAR(full, 38.4, 0.001);

    // The end of the last page gone (a copy stopped early): the page before it still tells.
    const double cut = eng::ClipLength(Write("cut.ogg", whole.substr(0, whole.size() - 100)));
    EXPECT_GT(cut, 0.9 * full);
    EXPECT_LT(cut, full);
    // Half the file: about half the music.
    EXPECT_NEAR(eng::ClipLength(Write("half.ogg", whole.substr(0, whole.size() / 2))), full / 2, 2.0);

    std::string damaged = whole;
    damaged[40] ^= 0x20;  // inside the identification header: its page's checksum no longer holds
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"damaged.ogg", damaged}, Case{"headers.ogg", whole.substr(0, 4000)},  // no audio page yet
                          Case{"empty.ogg", ""}, Case{"short.ogg", "OggS"}, Case{"text.ogg", "not a sound at all"}})
        EXPECT_EQ(eng::ClipLength(Write(c.name, c.bytes)), 0) << c.name;
}

TEST_F(ClipFiles, TheKindIsToldByTheFileNotItsName) {
    const fs::path wav = Write("effect.ogg", Bytes(kAssets / "sounds/moveSound.wav"));
    EXPECT_NEAR(eng::ClipLength(wav), 0.05, 0.001);
    const fs::path ogg = Write("music.wav", Bytes(kAssets / "sounds/music1.ogg"));
    EXPECT_NEAR(eng::ClipLength(ogg), 43.2, 0.001);
    EXPECT_EQ(eng::ClipLength(dir_ / "missing.ogg"), 0);
    EXPECT_EQ(eng::ClipLength(dir_), 0) << "a folder";
}

}  // namespace
