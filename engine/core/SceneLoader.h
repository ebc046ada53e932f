#pragma once
// Builds a scene from its data file: entities, their components with field values, piece
// templates from their own files, and the per-type execution order. See docs/scene-format.md.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace eng {

class World;

class SceneLoader : public LoadContext {
public:
    explicit SceneLoader(World& world) : world_(world) {}
    // Reads the scene file and its template files; throws DataError. Changes nothing.
    void Parse(const std::filesystem::path& sceneFile);
    // Builds what Parse read into the world; throws DataError after removing what it built.
    // Without `wake` nothing of the scene runs (used to check data files).
    void Build(bool wake = true);

    static bool Loading(const World& w);
    static bool ValidSceneName(const std::string& name);
    // Reads a JSON file, reporting syntax errors with line and column.
    // Scenes, templates and other JSON data files; throws DataError past `maxBytes` or for
    // anything that is not a regular file.
    static constexpr std::size_t kMaxSceneBytes = 16u << 20;
    static nlohmann::json ReadJson(const std::filesystem::path& file, std::size_t maxBytes = kMaxSceneBytes);
    // The shortest fixed step a scene may ask for, in seconds.
    static constexpr float kMinFixedStep = 0.001f;
    // Refuses a key of `j` that is not in `allowed`, naming `where`.
    static void OnlyKeys(const nlohmann::json& j, const std::set<std::string>& allowed, const std::string& where);

    Entity* ResolveEntity(const std::string& reference, const std::string& where) override;
    const AudioClip* ResolveClip(const std::string& name, const std::string& where) override;
    const SpriteAsset* ResolveSprite(const std::string& name, const std::string& where) override;

private:
    struct Scope {
        std::map<std::string, Entity*> ids;
        std::map<std::string, std::vector<Entity*>> names;
    };
    struct Pending {
        Component* component;
        const nlohmann::json* data;
        std::string where;
        int scope;
    };
    struct Source {
        std::string file;       // name used in messages
        nlohmann::json doc;
    };
    Entity* BuildEntity(const nlohmann::json& j, Entity* parent, bool asTemplate, int scope, const std::string& where);
    // The on-screen elements built (not templates) that no other element holds.
    std::vector<Ref<Entity>> TopElements() const;

    World& world_;
    std::string sceneFile_;
    nlohmann::json scene_;
    std::vector<Source> templates_;
    std::vector<Scope> scopes_;   // 0: the scene; then one per template file
    int currentScope_ = 0;
    std::vector<Pending> pending_;
    std::vector<Entity*> built_;
};

}  // namespace eng
