/*
 * Keeps each picture file decoded once and each size of it resized once, so that the painter's
 * copies need no scaling. A request looks up its entry by sprite and size; a new entry decodes
 * through Source, resizes through Sized and makes a texture of the result. Turned pictures are
 * made from the entry's resized pixels. Each request marks its entry as used, and DropUnused, run
 * after a paint, goes by those marks. All returned textures and surfaces stay owned here.
 */
#include "platform/sdl/ScaledPictures.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/log/Log.h"
#include "platform/sdl/TurnedPicture.h"

namespace sdl {
namespace {

// More than any screen shows at once: the field's cells come in a few sizes.
constexpr std::size_t kKeptSizes = 256;

}  // namespace

ScaledPictures::ScaledPictures(SDL_Renderer* renderer, eng::Log& log) : renderer_(renderer), log_(log) {}

ScaledPictures::~ScaledPictures() {
    Clear();
    for (auto& [file, surface] : sources_) SDL_FreeSurface(surface);
}

void ScaledPictures::Scaled::Free() {
    if (texture) SDL_DestroyTexture(texture);
    if (turned) SDL_DestroyTexture(turned);
    if (pixels) SDL_FreeSurface(pixels);
}

void ScaledPictures::Clear() {
    for (auto& [key, scaled] : scaled_) scaled.Free();
    scaled_.clear();
}

SDL_Surface* ScaledPictures::Source(const eng::SpriteAsset& sprite) {
    const std::string file = sprite.path.string();
    // A file that fails stays in the map as null, so it is neither tried nor logged again.
    auto [it, fresh] = sources_.try_emplace(file, nullptr);
    if (fresh) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            // One layout for the scaler and the blend that follows.
            it->second = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
        if (!it->second) log_.Write("desktop: " + file + ": cannot be loaded (" + IMG_GetError() + "); drawn as a plain box");
    }
    return it->second;
}

// False also for a file not tried yet, so the answer means something only after a request such as
// At has gone through Source.
bool ScaledPictures::WillNotLoad(const eng::SpriteAsset& sprite) const {
    const auto it = sources_.find(sprite.path.string());
    return it != sources_.end() && !it->second;
}

SDL_Surface* ScaledPictures::Sized(const eng::SpriteAsset& sprite, int w, int h) {
    SDL_Surface* source = Source(sprite);
    if (!source) return nullptr;
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The renderer's own smooth scaling, done once.
    if (sized && SDL_SoftStretchLinear(source, nullptr, sized, nullptr) != 0) {
        SDL_FreeSurface(sized);
        sized = nullptr;
    }
    return sized;
}

// Null only for an empty size. When the resize fails the entry is still kept, without a texture,
// so callers check that too and later requests do not repeat the work.
ScaledPictures::Scaled* ScaledPictures::Entry(const eng::SpriteAsset& sprite, int w, int h, bool keepPixels) {
    if (w <= 0 || h <= 0) return nullptr;
    auto [it, fresh] = scaled_.try_emplace(Key{&sprite, w, h});
    Scaled& entry = it->second;
    entry.used = true;
    if (fresh)
        if (SDL_Surface* sized = Sized(sprite, w, h)) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, sized);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            if (keepPixels) entry.pixels = sized;
            else SDL_FreeSurface(sized);
        }
    return &entry;
}

// An entry first made by At has let its pixels go; they are resized again here when a turn first
// needs them, then kept with the entry.
SDL_Surface* ScaledPictures::Pixels(Scaled& entry, const eng::SpriteAsset& sprite, int w, int h) {
    if (!entry.pixels) entry.pixels = Sized(sprite, w, h);
    return entry.pixels;
}

SDL_Texture* ScaledPictures::At(const eng::SpriteAsset& sprite, int w, int h) {
    Scaled* entry = Entry(sprite, w, h);
    return entry ? entry->texture : nullptr;
}

SDL_Surface* ScaledPictures::Upright(const eng::SpriteAsset& sprite, int w, int h) {
    Scaled* entry = Entry(sprite, w, h, true);
    return entry && entry->texture ? Pixels(*entry, sprite, w, h) : nullptr;
}

SDL_Texture* ScaledPictures::Turned(const eng::SpriteAsset& sprite, int w, int h, float degrees, int& turnedW, int& turnedH) {
    Scaled* entry = Entry(sprite, w, h, true);
    if (!entry || !entry->texture) return nullptr;
    // After a failed turn turnedBy is NaN, which equals no angle, so the next request turns again.
    if (!entry->turned || entry->turnedBy != degrees) {
        if (!Pixels(*entry, sprite, w, h)) return nullptr;
        // One texture as large as any turn, turned into in place each time: a picture that turns
        // a step at a time (the menu's star) costs no memory of its own per step.
        if (!entry->turned) {
            const SDL_Point most = MostTurnedSize(w, h);
            entry->turned = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, most.x, most.y);
            if (!entry->turned) return nullptr;
            SDL_SetTextureBlendMode(entry->turned, SDL_BLENDMODE_BLEND);
        }
        const SDL_Point size = TurnedSize(w, h, degrees);
        const SDL_Rect area{0, 0, size.x, size.y};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(entry->turned, &area, &pixels, &pitch) != 0) return nullptr;
        // The pitch is in bytes and a pixel takes four: a pitch of 400 is a row step of 100
        // pixels.
        const bool turned = TurnPictureInto(entry->pixels, degrees, static_cast<Uint32*>(pixels), pitch / 4);
        SDL_UnlockTexture(entry->turned);
        // Nothing of a failed turn may be taken for the last one.
        entry->turnedBy = turned ? degrees : std::nanf("");
        if (!turned) return nullptr;
        entry->turnedW = size.x;
        entry->turnedH = size.y;
    }
    // The texture is sized for the largest turn, so the caller copies only this top left part;
    // beyond it an earlier angle's pixels may remain.
    turnedW = entry->turnedW;
    turnedH = entry->turnedH;
    return entry->turned;
}

void ScaledPictures::DropUnused() {
    // Called after every paint: while a screenful is kept, there is nothing to walk.
    if (scaled_.size() <= kKeptSizes) return;
    // An entry goes if nothing asked for it since the previous sweep. Marks are not cleared while
    // 256 or fewer are kept, so the first sweep, at 257, may free nothing and only clear marks;
    // the next one drops what was not asked for in between.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            it->second.Free();
            it = scaled_.erase(it);
        }
    }
}

}  // namespace sdl
