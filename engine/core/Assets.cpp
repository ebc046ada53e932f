#include "engine/core/Assets.h"

#include <cctype>
#include <cstdint>
#include <fstream>

#include "engine/audio/ClipLength.h"
#include "engine/core/ByteOrder.h"
#include "engine/log/Log.h"

namespace eng {
namespace {

bool SafeName(const std::string& name) {
    // Names come from data files: keep them inside the assets folder.
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    // Refuses two dots in a row anywhere, so "a..b" fails just as "../x" does.
    if (name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == '.')) return false;
    return true;
}

}  // namespace

const AudioClip* AssetStore::Clip(const std::string& name, Log& log) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto clip = std::make_unique<AudioClip>();
    const auto slash = name.rfind('/');
    // "sounds/ui/click" is shown as "click", but the map key stays the full name, so equal stems
    // in different folders remain separate clips.
    clip->name = slash == std::string::npos ? name : name.substr(slash + 1);
    if (SafeName(name)) {
        // When both files exist the .wav wins, since the search ends at the first regular file.
        for (const char* ext : {".wav", ".ogg"}) {
            std::filesystem::path p = root_ / (name + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) {
                clip->path = p;
                clip->length = ClipLength(p);
                break;
            }
        }
    }
    if (clip->path.empty()) log.Write("assets: sound '" + name + "' not found under " + root_.string() + "; it stays silent");
    return clips_.emplace(name, std::move(clip)).first->second.get();
}

const SpriteAsset* AssetStore::Sprite(const std::string& name, Log& log) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    auto sprite = std::make_unique<SpriteAsset>();
    const auto slash = name.rfind('/');
    sprite->name = slash == std::string::npos ? name : name.substr(slash + 1);
    if (SafeName(name)) {
        std::filesystem::path p = root_ / (name + ".png");
        // PngSize writes the size only on success, so a refused file leaves both at 0 and the path
        // empty.
        if (PngSize(p, sprite->width, sprite->height)) sprite->path = p;
    }
    if (sprite->path.empty())
        log.Write("assets: picture '" + name + "' not found or not a PNG under " + root_.string() + "; drawn as a plain square");
    return sprites_.emplace(name, std::move(sprite)).first->second.get();
}

namespace {
// The header readers open only regular files: a pipe in a picture's place would wait forever.
bool IsRegular(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}
}  // namespace

double WavLength(const std::filesystem::path& file) {
    if (!IsRegular(file)) return 0;
    std::ifstream in(file, std::ios::binary);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12) || std::string(reinterpret_cast<char*>(h), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(h + 8), 4) != "WAVE")
        return 0;
    std::uint32_t byteRate = 0;
    // Looks at no more than 64 chunks, so a long run of tiny ones cannot hold up loading.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char c[8];
        if (!in.read(reinterpret_cast<char*>(c), 8)) return 0;
        const std::string id(reinterpret_cast<char*>(c), 4);
        const std::uint32_t size = Le32(c + 4);
        if (id == "fmt ") {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return 0;
            byteRate = Le32(f + 8);
            // Chunks are padded to an even length: for size 17, one more byte plus one of padding
            // is skipped after the 16 already read.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // 176400 bytes at 88200 per second give 2 seconds; a data chunk met before the format
            // chunk gives 0.
            return byteRate ? static_cast<double>(size) / byteRate : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

bool PngSize(const std::filesystem::path& file, int& width, int& height) {
    if (!IsRegular(file)) return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) return false;
    const std::uint32_t w = Be32(h + 16), hh = Be32(h + 20);
    // The upper bound also guarantees that the casts to int below fit.
    if (w == 0 || hh == 0 || w > 16384 || hh > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}

}  // namespace eng
