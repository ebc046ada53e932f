// The label fonts: the usual folder first, fontconfig only for what is not there. (The browser
// build has no font search: the page brings its fonts.)
#if defined(CELLFALL_HAVE_SDL_BACKEND) && !defined(__EMSCRIPTEN__)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


#include "platform/sdl/FontFinder.h"
#include "support/UniqueSuffix.h"
#include "support/SkipOrFailInCi.h"

namespace {

namespace fs = std::filesystem;

struct FontFinderTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("cellfall-fonts-" + test::UniqueSuffix());
    void SetUp() override {
        fs::create_directories(dir / "both");
        fs::create_directories(dir / "none");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Put(const std::string& sub, const std::string& name) {
        std::ofstream(dir / sub / name) << "font";
        return (dir / sub / name).string();
    }
};

TEST_F(FontFinderTest, TheUsualFolderAnswersWithoutFontconfig) {
    const std::string regular = Put("both", "DejaVuSans.ttf"), bold = Put("both", "DejaVuSans-Bold.ttf");
    sdl::FontSource source = sdl::FontSource::None;
    // An empty folder before it is passed over; fontconfig is never asked, as both were found.
    const sdl::FontFiles files = sdl::FindFonts({{(dir / "none").string(), (dir / "both").string()}, false}, &source);
    EXPECT_EQ(files.regular, regular);
    EXPECT_EQ(files.bold, bold);
    EXPECT_EQ(source, sdl::FontSource::UsualPlace);
}

TEST_F(FontFinderTest, ARegularFontAloneLeavesBoldEmptyAndNothingFoundIsNone) {
    const std::string regular = Put("both", "DejaVuSans.ttf");
    fs::create_directories(dir / "both" / "DejaVuSans-Bold.ttf");  // a folder is not a font
    sdl::FontSource source = sdl::FontSource::None;
    sdl::FontFiles files = sdl::FindFonts({{(dir / "both").string()}, false}, &source);
    EXPECT_EQ(files.regular, regular);
    EXPECT_EQ(files.bold, "");
    EXPECT_EQ(source, sdl::FontSource::UsualPlace);

    files = sdl::FindFonts({{(dir / "none").string(), (dir / "missing").string()}, false}, &source);
    EXPECT_EQ(files.regular, "");
    EXPECT_EQ(files.bold, "");
    EXPECT_EQ(source, sdl::FontSource::None);
}

TEST_F(FontFinderTest, FontconfigFindsThemWhereTheUsualFolderHasNone) {
    sdl::FontSource source = sdl::FontSource::None;
    const sdl::FontFiles files = sdl::FindFonts({{(dir / "none").string()}, true}, &source);
    if (files.regular.empty()) SKIP_OR_FAIL_IN_CI("fontconfig knows no DejaVu Sans here");
    EXPECT_EQ(source, sdl::FontSource::Fontconfig);
    EXPECT_TRUE(fs::is_regular_file(files.regular));
    EXPECT_EQ(fs::path(files.regular).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(fs::path(files.bold).filename(), "DejaVuSans-Bold.ttf");
}

}  // namespace
#endif
