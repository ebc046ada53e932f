#include "platform/sdl/FontFinder.h"

#include <filesystem>

#include <fontconfig/fontconfig.h>

namespace sdl {
namespace {

constexpr const char* kFallbackFolder = "/usr/share/fonts/truetype/dejavu/";

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// fontconfig always answers with some font; only a DejaVu Sans answer is the one asked for.
std::string Match(FcConfig* config, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match && result == FcResultMatch) {
        FcChar8* family = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans")
            file = reinterpret_cast<const char*>(path);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return IsFile(file) ? file : std::string();
}

}  // namespace

FontFiles FindFonts() {
    FontFiles files;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        files.regular = Match(config, false);
        files.bold = Match(config, true);
        FcConfigDestroy(config);
    }
    const std::string folder = kFallbackFolder;
    if (files.regular.empty() && IsFile(folder + "DejaVuSans.ttf")) files.regular = folder + "DejaVuSans.ttf";
    if (files.bold.empty() && IsFile(folder + "DejaVuSans-Bold.ttf")) files.bold = folder + "DejaVuSans-Bold.ttf";
    return files;
}

}  // namespace sdl
