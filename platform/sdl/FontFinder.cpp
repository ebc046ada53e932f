/*
 * Finds the two font files in two stages: the listed folders by plain file checks, then fontconfig
 * for whichever is still empty. FindFonts drives both and leaves a path empty when neither stage
 * has it. The library and its functions are loaded on the first question that gets that far and
 * shared by later ones, while the font configuration is built and destroyed for each question.
 */
#include "platform/sdl/FontFinder.h"

#include <dlfcn.h>

#include <filesystem>

#include <fontconfig/fontconfig.h>

namespace sdl {
namespace {

// Used both to ask and to check the answer, so it must be the family name exactly as fontconfig
// spells it.
constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

bool IsFile(const std::string& path) {
    // With an error code the check does not throw on a file system error; an unreadable folder
    // simply counts as no file.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The few fontconfig calls the search makes, looked up in the library loaded at run time; the
// types come from fontconfig's own header, so a mismatch is a compile error, not a crash. Once
// loaded it stays loaded: fontconfig keeps state of its own in globals, which unloading would
// strand.
struct Fontconfig {
    // Null also when a function was missing, so this one pointer tells whether the others may be
    // called.
    void* library = nullptr;
    // decltype only takes the type and does not use the function, so no link to the library
    // arises.
    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternAddInteger) patternAddInteger = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;

    Fontconfig() {
        // RTLD_NOW resolves the library's own symbols at once, so a broken install fails here
        // rather than in the middle of a search.
        library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            // `fn` is a reference to the member, and a cast needs the plain pointer type, hence
            // the stripped reference.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            all = all && fn;
        };
        get(initLoadConfigAndFonts, "FcInitLoadConfigAndFonts");
        get(configDestroy, "FcConfigDestroy");
        get(patternCreate, "FcPatternCreate");
        get(patternDestroy, "FcPatternDestroy");
        get(patternAddString, "FcPatternAddString");
        get(patternAddInteger, "FcPatternAddInteger");
        get(patternGetString, "FcPatternGetString");
        get(configSubstitute, "FcConfigSubstitute");
        get(defaultSubstitute, "FcDefaultSubstitute");
        get(fontMatch, "FcFontMatch");
        // A library lacking even one function counts as absent; no partly filled table is ever
        // used.
        if (!all) library = nullptr;
    }
    Fontconfig(const Fontconfig&) = delete;
    Fontconfig& operator=(const Fontconfig&) = delete;

    // fontconfig always answers with some font; only a DejaVu Sans answer is the one asked for.
    std::string Match(FcConfig* config, bool bold) const {
        FcPattern* pattern = patternCreate();
        if (!pattern) return {};
        patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
        patternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        patternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions must come before the match: fontconfig expects a pattern already
        // completed by the configuration's rules and then by the defaults.
        configSubstitute(config, pattern, FcMatchPattern);
        defaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = fontMatch(config, pattern, &result);
        std::string file;
        if (match && result == FcResultMatch) {
            FcChar8* family = nullptr;
            FcChar8* path = nullptr;
            // The strings belong to the matched pattern, so the path is copied into `file` before
            // that pattern is destroyed.
            if (patternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                patternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                std::string(reinterpret_cast<const char*>(family)) == kFamily)
                file = reinterpret_cast<const char*>(path);
        }
        if (match) patternDestroy(match);
        patternDestroy(pattern);
        // The configuration may name a file that is no longer there.
        return IsFile(file) ? file : std::string();
    }
};

// Fills in whichever of the two is still empty.
bool AskFontconfig(FontFiles& files) {
    // Built on the first call and kept, so a failed load is not tried again either.
    static const Fontconfig fc;
    if (!fc.library) return false;
    FcConfig* config = fc.initLoadConfigAndFonts();
    if (!config) return false;
    if (files.regular.empty()) files.regular = fc.Match(config, false);
    if (files.bold.empty()) files.bold = fc.Match(config, true);
    fc.configDestroy(config);
    return true;
}

}  // namespace

FontSearch DefaultFontSearch() { return {{"/usr/share/fonts/truetype/dejavu"}, true}; }

FontFiles FindFonts(const FontSearch& search, FontSource* source) {
    FontFiles files;
    for (const std::string& folder : search.folders) {
        const std::filesystem::path dir(folder);
        // The first folder that has a file wins, separately for each file, so the two may come
        // from different folders.
        if (files.regular.empty() && IsFile((dir / kRegularFile).string())) files.regular = (dir / kRegularFile).string();
        if (files.bold.empty() && IsFile((dir / kBoldFile).string())) files.bold = (dir / kBoldFile).string();
    }
    // The source speaks for the regular file alone: with regular in a folder and bold from
    // fontconfig it stays UsualPlace.
    FontSource from = files.regular.empty() ? FontSource::None : FontSource::UsualPlace;
    // AskFontconfig stands before the test of `from` because it must run for a missing bold file
    // too, when the source is already settled.
    if ((files.regular.empty() || files.bold.empty()) && search.askFontconfig && AskFontconfig(files) &&
        from == FontSource::None && !files.regular.empty())
        from = FontSource::Fontconfig;
    if (source) *source = from;
    return files;
}

}  // namespace sdl
