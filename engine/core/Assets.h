#pragma once
// Pictures, sounds and fonts found under the assets folder, loaded once and kept for the run.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace eng {

class Log;

struct AudioClip {
    std::string name;             // the file's stem: the name the dumps show
    std::filesystem::path path;   // empty when the file was missing (plays silence)
    double length = 0;            // seconds, when known
};

struct SpriteAsset {
    std::string name;
    std::filesystem::path path;   // empty when missing: drawn as a plain tinted square
    int width = 0, height = 0;
};

class AssetStore {
public:
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
    const std::filesystem::path& root() const { return root_; }
    // "sounds/moveSound" → assets/sounds/moveSound.wav or .ogg. A missing file is logged once and
    // gives a silent clip, so the game goes on.
    const AudioClip* Clip(const std::string& name, Log& log);
    // "sprites/cell_ShapeL" → assets/sprites/cell_ShapeL.png; missing: logged, plain square.
    const SpriteAsset* Sprite(const std::string& name, Log& log);
    std::filesystem::path Resolve(const std::string& relative) const { return root_ / relative; }

private:
    std::filesystem::path root_ = "assets";
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    std::map<std::string, std::unique_ptr<SpriteAsset>, std::less<>> sprites_;
};

// Reads the play length of a PCM WAV file; 0 when it cannot tell.
double WavLength(const std::filesystem::path& file);
// Reads a PNG's size from its header; false when it is not a PNG.
bool PngSize(const std::filesystem::path& file, int& width, int& height);

}  // namespace eng
