#include "engine/core/SceneLoader.h"

#include <fstream>
#include <optional>
#include <set>

#include "engine/core/FileText.h"
#include "engine/core/World.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Ui.h"

namespace eng {
namespace {

// Entities are built recursively; a deeper tree would run the stack out long before the 16 MiB
// file limit is reached. Real scenes nest a handful of levels.
constexpr int kMaxNesting = 64;

std::string Describe(const nlohmann::json& j) { return j.type_name(); }

}  // namespace

// Callers first make sure that j is an object. The error names the first key that is not allowed.
void SceneLoader::OnlyKeys(const nlohmann::json& j, const std::set<std::string>& allowed, const std::string& where) {
    for (auto& [k, v] : j.items())
        if (!allowed.count(k)) throw DataError(where + ": unknown key '" + k + "'");
}

bool SceneLoader::Loading(const World& w) { return w.loading_ > 0; }

// Accepts 1 to 64 letters, digits, '_' or '-'. Dots and slashes are refused, so a name cannot
// carry a folder or an extension.
bool SceneLoader::ValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

nlohmann::json SceneLoader::ReadJson(const std::filesystem::path& file, std::size_t maxBytes) {
    const std::string text = ReadFileText(file, {maxBytes});
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column.
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw DataError(file.string() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": not valid JSON: " + what);
    } catch (const nlohmann::json::exception& e) {
        // A number beyond a double's range ("1e999") is refused as out_of_range, without a position.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw DataError(file.string() + ": not valid JSON: " + what);
    }
}

void SceneLoader::Parse(const std::filesystem::path& sceneFile) {
    sceneFile_ = sceneFile.filename().string();
    scene_ = ReadJson(sceneFile);
    if (!scene_.is_object()) throw DataError(sceneFile_ + ": expected an object");
    OnlyKeys(scene_, {"about", "executionOrder", "templates", "entities", "fixedStep", "landscape", "portrait"}, sceneFile_);
    if (scene_.contains("templates")) {
        const auto& list = scene_["templates"];
        if (!list.is_array()) throw DataError(sceneFile_ + ": templates: expected a list of file names");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string w = sceneFile_ + ": templates[" + std::to_string(i) + "]";
            if (!list[i].is_string()) throw DataError(w + ": expected a file name");
            const std::string rel = list[i].get<std::string>();
            if (rel.empty() || rel.find("..") != std::string::npos || rel.front() == '/')
                throw DataError(w + ": '" + rel + "' must be a path inside the assets folder");
            const auto path = world_.assets().Resolve(rel);
            Source s{rel, ReadJson(path)};
            if (!s.doc.is_object() || !s.doc.contains("id") || !s.doc["id"].is_string() || !s.doc.contains("entity"))
                throw DataError(rel + ": expected {\"id\": \"...\", \"entity\": {...}}");
            OnlyKeys(s.doc, {"id", "entity", "about"}, rel);
            templates_.push_back(std::move(s));
        }
    }
    if (scene_.contains("entities") && !scene_["entities"].is_array())
        throw DataError(sceneFile_ + ": entities: expected a list");
}

// Creates one entity, then its components, then its children, so parents come before children in
// built_ and pending_. Component fields other than "enabled" are left for Build, because they may
// refer to entities that do not exist yet.
Entity* SceneLoader::BuildEntity(const nlohmann::json& j, Entity* parent, bool asTemplate, int scope, const std::string& where) {
    if (!j.is_object()) throw DataError(where + ": expected an entity object, got " + Describe(j));
    OnlyKeys(j, {"name", "id", "tag", "active", "position", "rotation", "scale", "survivesLoads", "components", "children", "about"}, where);
    if (!j.contains("name") || !j["name"].is_string()) throw DataError(where + ": needs a \"name\" text");
    int depth = 0;
    // Counts the ancestors before anything is created. A root has depth 0 and the deepest entity
    // allowed has 63 ancestors, making 64 levels.
    for (const Entity* p = parent; p; p = p->parent()) ++depth;
    if (depth >= kMaxNesting)
        throw DataError(where + ": children nested more than " + std::to_string(kMaxNesting) + " levels deep");
    const std::string name = j["name"].get<std::string>();
    Entity* e = world_.CreateEntityRaw(name, parent, asTemplate);
    // Recorded before the checks below can throw, so that Build's cleanup finds this entity as
    // well.
    built_.push_back(e);
    // The reference stays valid through the recursion because Build sizes scopes_ once, before the
    // first entity.
    auto& sc = scopes_[static_cast<std::size_t>(scope)];
    // Names may repeat within a file and are collected in a list; ids must be unique within it.
    sc.names[name].push_back(e);
    if (j.contains("id")) {
        if (!j["id"].is_string()) throw DataError(where + ".id: expected a text");
        const std::string id = j["id"].get<std::string>();
        if (!sc.ids.emplace(id, e).second) throw DataError(where + ".id: '" + id + "' is used twice");
    }
    currentScope_ = scope;
    if (j.contains("tag")) e->tag_ = codec::Codec<std::string>::Load(j["tag"], *this, where + ".tag");
    if (!asTemplate && j.contains("tag")) {
        // Keeps the world's tag lists in step with tag_. Erasing first also means that an explicit
        // "Untagged" does not list the entity twice. A template only has its own tag_ set.
        std::erase(world_.byTag_["Untagged"], e);
        world_.byTag_[e->tag_].push_back(e);
    }
    if (j.contains("active")) e->active_ = codec::Codec<bool>::Load(j["active"], *this, where + ".active");
    if (j.contains("position")) e->localPosition_ = codec::Codec<Vec3>::Load(j["position"], *this, where + ".position");
    if (j.contains("rotation")) e->localRotation_ = codec::Codec<float>::Load(j["rotation"], *this, where + ".rotation");
    if (j.contains("scale")) e->localScale_ = codec::Codec<float>::Load(j["scale"], *this, where + ".scale");
    if (j.contains("survivesLoads") && codec::Codec<bool>::Load(j["survivesLoads"], *this, where + ".survivesLoads"))
        e->survivesLoads_ = true;
    if (j.contains("components")) {
        const auto& list = j["components"];
        if (!list.is_array()) throw DataError(where + ".components: expected a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string cw = where + ".components[" + std::to_string(i) + "]";
            const auto& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                throw DataError(cw + ": expected {\"type\": \"...\", fields...}");
            const std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = world_.types().Find(type);
            if (!info) throw DataError(cw + ": unknown component type '" + type + "'");
            // Unknown fields are refused before the component is added. Build depends on this
            // check when it uses the result of Field without testing it.
            for (auto& [k, v] : cj.items()) {
                if (k == "type" || k == "enabled" || k == "about") continue;
                if (!info->Field(k)) throw DataError(cw + ": " + type + " has no field '" + k + "'");
            }
            Component* c = world_.AddComponent(*e, *info);
            if (cj.contains("enabled")) c->enabled_ = codec::Codec<bool>::Load(cj["enabled"], *this, cw + ".enabled");
            // Stores the address of the JSON object, not a copy, along with the scope in which its
            // references must be resolved.
            pending_.push_back({c, &cj, cw, scope});
        }
    }
    if (j.contains("children")) {
        const auto& list = j["children"];
        if (!list.is_array()) throw DataError(where + ".children: expected a list");
        for (std::size_t i = 0; i < list.size(); ++i)
            BuildEntity(list[i], e, asTemplate, scope, where + ".children[" + std::to_string(i) + "]");
    }
    return e;
}

void SceneLoader::Build(bool wake) {
    ++world_.loading_;
    try {
        if (scene_.contains("executionOrder")) {
            const auto& order = scene_["executionOrder"];
            if (!order.is_object()) throw DataError(sceneFile_ + ": executionOrder: expected {\"Type\": number}");
            for (auto& [type, v] : order.items()) {
                const TypeInfo* info = world_.types().Find(type);
                if (!info) throw DataError(sceneFile_ + ": executionOrder: unknown component type '" + type + "'");
                world_.SetExecutionOrder(*info, codec::Codec<int>::Load(v, *this, sceneFile_ + ": executionOrder." + type));
            }
        }
        if (scene_.contains("fixedStep")) {
            const float step = codec::Codec<float>::Load(scene_["fixedStep"], *this, sceneFile_ + ": fixedStep");
            // The world would quietly run a shorter step in place of a smaller one.
            if (!(step >= kMinFixedStep))
                throw DataError(sceneFile_ + ": fixedStep: must be at least 0.001 seconds, got " + scene_["fixedStep"].dump());
            world_.SetFixedDeltaTime(step);
        }
        scopes_.assign(1 + templates_.size(), {});
        for (std::size_t t = 0; t < templates_.size(); ++t) {
            const auto& src = templates_[t];
            Entity* root = BuildEntity(src.doc["entity"], nullptr, true, static_cast<int>(t + 1), src.file + ": entity");
            const std::string id = src.doc["id"].get<std::string>();
            if (!scopes_[0].ids.emplace(id, root).second) throw DataError(src.file + ": id '" + id + "' is used twice");
        }
        if (scene_.contains("entities")) {
            const auto& list = scene_["entities"];
            for (std::size_t i = 0; i < list.size(); ++i)
                BuildEntity(list[i], nullptr, false, 0, sceneFile_ + ": entities[" + std::to_string(i) + "]");
        }
        for (const Pending& p : pending_) {
            currentScope_ = p.scope;
            const TypeInfo& info = p.component->type();
            for (auto& [k, v] : p.data->items()) {
                if (k == "type" || k == "enabled" || k == "about") continue;
                info.Field(k)->load(*p.component, v, *this, p.where + "." + k);
            }
        }
        currentScope_ = 0;
        std::optional<LandscapeLayout> landscape;
        if (scene_.contains("landscape"))
            landscape = ParseLandscapeLayout(scene_["landscape"], *this, sceneFile_ + ": landscape");
        PortraitLayout portrait;
        if (scene_.contains("portrait")) portrait = ParsePortraitLayout(scene_["portrait"], *this, sceneFile_ + ": portrait");
        // Before anything wakes, so that every start sees the layout the screen asks for.
        world_.layout().SetScene(std::move(landscape), std::move(portrait), TopElements());
    } catch (...) {
        --world_.loading_;
        for (auto it = built_.rbegin(); it != built_.rend(); ++it)
            if ((*it)->alive() && !(*it)->parent()) world_.Destroy(*it);
        throw;
    }
    --world_.loading_;
    if (!wake) return;
    // Wake in execution order, then creation order.
    std::vector<Component*> all;
    for (const Pending& p : pending_)
        if (!p.component->entity().isTemplate()) all.push_back(p.component);
    std::stable_sort(all.begin(), all.end(), [this](const Component* a, const Component* b) {
        return world_.ExecutionOrder(a->type()) < world_.ExecutionOrder(b->type());
    });
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->entity().ActiveInHierarchy()) world_.Awake(*c);
}

std::vector<Ref<Entity>> SceneLoader::TopElements() const {
    std::vector<Ref<Entity>> out;
    for (Entity* e : built_) {
        if (e->isTemplate() || !e->GetComponent<UiRect>()) continue;
        bool held = false;
        for (const Entity* p = e->parent(); p && !held; p = p->parent()) held = p->GetComponent<UiRect>() != nullptr;
        if (!held) out.emplace_back(e);
    }
    return out;
}

// Takes "@" followed by at least one character. Within a scope an id wins over a name, so an id
// settles a reference even when several entities share that name.
Entity* SceneLoader::ResolveEntity(const std::string& reference, const std::string& where) {
    if (reference.size() < 2 || reference[0] != '@') Fail(where, "expected a reference such as \"@name\", got '" + reference + "'");
    const std::string key = reference.substr(1);
    // The file's own ids first, then the scene's (which include the template ids).
    for (int s : {currentScope_, 0}) {
        auto& sc = scopes_[static_cast<std::size_t>(s)];
        if (auto it = sc.ids.find(key); it != sc.ids.end()) return it->second;
        if (auto it = sc.names.find(key); it != sc.names.end()) {
            // A shared name in the file's own scope is an error at once; the search does not go on
            // to the scene for a unique match.
            if (it->second.size() > 1) Fail(where, "'" + reference + "' names " + std::to_string(it->second.size()) + " entities; give one an id");
            return it->second.front();
        }
        // When the current scope is already the scene's, the second round would only repeat the
        // first.
        if (s == 0) break;
    }
    Fail(where, "nothing is called '" + reference + "'");
}

// The location text goes unused: the asset store gets the name and the world's log.
const AudioClip* SceneLoader::ResolveClip(const std::string& name, const std::string&) {
    return world_.assets().Clip(name, world_.log());
}

const SpriteAsset* SceneLoader::ResolveSprite(const std::string& name, const std::string&) {
    return world_.assets().Sprite(name, world_.log());
}

}  // namespace eng
