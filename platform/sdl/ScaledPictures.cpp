#include "platform/sdl/ScaledPictures.h"

#include <SDL_image.h>

#include "engine/core/Assets.h"
#include "engine/log/Log.h"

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

void ScaledPictures::Clear() {
    for (auto& [key, scaled] : scaled_)
        if (scaled.texture) SDL_DestroyTexture(scaled.texture);
    scaled_.clear();
}

SDL_Surface* ScaledPictures::Source(const eng::SpriteAsset& sprite) {
    const std::string file = sprite.path.string();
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

bool ScaledPictures::WillNotLoad(const eng::SpriteAsset& sprite) const {
    const auto it = sources_.find(sprite.path.string());
    return it != sources_.end() && !it->second;
}

SDL_Texture* ScaledPictures::At(const eng::SpriteAsset& sprite, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto [it, fresh] = scaled_.try_emplace(Key{&sprite, w, h});
    it->second.used = true;
    if (!fresh) return it->second.texture;
    SDL_Surface* source = Source(sprite);
    if (!source) return nullptr;
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!sized) return nullptr;
    // The renderer's own smooth scaling, done once.
    if (SDL_SoftStretchLinear(source, nullptr, sized, nullptr) == 0) {
        it->second.texture = SDL_CreateTextureFromSurface(renderer_, sized);
        if (it->second.texture) SDL_SetTextureBlendMode(it->second.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(sized);
    return it->second.texture;
}

void ScaledPictures::DropUnused() {
    const bool crowded = scaled_.size() > kKeptSizes;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.used || !crowded) {
            it->second.used = false;
            ++it;
        } else {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        }
    }
}

}  // namespace sdl
