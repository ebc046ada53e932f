#pragma once
// Pictures scaled once to the size they have on the screen. SDL's software renderer would scale
// a 128×128 cell picture down to a cell's few dozen pixels on every copy; copied at its own size
// the picture is a plain blend, and a copy cut by a clip rectangle gives the very pixels an uncut
// one gives, which repainting only what changed relies on. Kept per picture and size while paints
// still show them; all dropped when the window's scale changes.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include <SDL.h>

namespace eng {
class Log;
struct SpriteAsset;
}  // namespace eng

namespace sdl {

class ScaledPictures {
public:
    ScaledPictures(SDL_Renderer* renderer, eng::Log& log);
    ~ScaledPictures();
    ScaledPictures(const ScaledPictures&) = delete;
    ScaledPictures& operator=(const ScaledPictures&) = delete;

    // The sprite's picture at `w`×`h` pixels; null when the file will not load (said once in the
    // log) or the size is empty.
    SDL_Texture* At(const eng::SpriteAsset& sprite, int w, int h);
    // The same, turned `degrees` clockwise about its centre; `turnedW` and `turnedH` get its
    // size, larger than w×h by the same whole pixels on either side: the texture's top-left
    // turnedW×turnedH pixels are the turned picture (the texture itself is as large as any turn).
    // The last turn of each picture and size is kept.
    SDL_Texture* Turned(const eng::SpriteAsset& sprite, int w, int h, float degrees, int& turnedW, int& turnedH);
    // The sprite's picture at `w`×`h` pixels as pixels (ARGB8888), to be turned by the caller;
    // null as for At.
    SDL_Surface* Upright(const eng::SpriteAsset& sprite, int w, int h);
    // The sprite's file was tried and would not load.
    bool WillNotLoad(const eng::SpriteAsset& sprite) const;
    // Once more than a screenful are kept, the sizes not asked for since the last call that found
    // so many are let go (a growing or fading picture passes through many sizes).
    void DropUnused();
    void Clear();
    std::size_t Cached() const { return scaled_.size(); }

private:
    struct Key {
        const eng::SpriteAsset* sprite;
        int w, h;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.sprite) ^ (static_cast<std::size_t>(k.w) * 73856093u) ^
                   (static_cast<std::size_t>(k.h) * 19349663u);
        }
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // kept for turning, once turned
        SDL_Texture* turned = nullptr;
        float turnedBy = 0;
        int turnedW = 0, turnedH = 0;
        bool used = false;
        void Free();
    };
    // `keepPixels`: a new entry keeps the scaled picture it made its texture of, for turning.
    Scaled* Entry(const eng::SpriteAsset& sprite, int w, int h, bool keepPixels = false);
    // The entry's picture as pixels, scaled once and kept.
    SDL_Surface* Pixels(Scaled& entry, const eng::SpriteAsset& sprite, int w, int h);
    SDL_Surface* Sized(const eng::SpriteAsset& sprite, int w, int h);
    SDL_Surface* Source(const eng::SpriteAsset& sprite);

    SDL_Renderer* renderer_;
    eng::Log& log_;
    std::map<std::string, SDL_Surface*> sources_;  // by file; null: it would not load
    std::unordered_map<Key, Scaled, KeyHash> scaled_;
};

}  // namespace sdl
