#include "engine/input/Input.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/FileText.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

InputMap InputMap::Load(const std::filesystem::path& file) {
    return Parse(ReadFileText(file, {kMaxFileBytes}), file.string());
}

InputMap InputMap::Parse(const std::string& text, const std::string& fileName) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(fileName + ": not valid JSON (byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any type, say.
        throw DataError(fileName + ": not valid JSON: " + e.what());
    }
    // `where` locates the error for the player: {"buttons": {"Jump": ["Space", "Spce"]}} is
    // reported as buttons.Jump[1]: unknown key 'Spce'.
    auto keyList = [&](const nlohmann::json& j, const std::string& where) {
        if (!j.is_array()) throw DataError(fileName + ": " + where + ": expected a list of key names");
        std::vector<Key> keys;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string()) throw DataError(fileName + ": " + where + "[" + std::to_string(i) + "]: expected a key name");
            auto k = KeyFromName(j[i].get<std::string>());
            if (!k) throw DataError(fileName + ": " + where + "[" + std::to_string(i) + "]: unknown key '" + j[i].get<std::string>() + "'");
            keys.push_back(*k);
        }
        return keys;
    };
    if (!doc.is_object()) throw DataError(fileName + ": expected an object with \"buttons\" and \"axes\"");
    InputMap map;
    // Checks the names and types of both sections before either is read, so the loops below can
    // rely on objects. Either section may be absent, which leaves that part of the map empty.
    for (auto& [k, v] : doc.items()) {
        if (k != "buttons" && k != "axes") throw DataError(fileName + ": unknown key '" + k + "'");
        if (!v.is_object()) throw DataError(fileName + ": " + k + ": expected an object");
    }
    if (doc.contains("buttons"))
        for (auto& [name, keys] : doc["buttons"].items()) map.buttons[name] = keyList(keys, "buttons." + name);
    if (doc.contains("axes"))
        for (auto& [name, axis] : doc["axes"].items()) {
            const std::string w = "axes." + name;
            if (!axis.is_object() || !axis.contains("negative") || !axis.contains("positive"))
                throw DataError(fileName + ": " + w + ": expected {\"negative\": [...], \"positive\": [...]}");
            map.axes[name] = {keyList(axis["negative"], w + ".negative"), keyList(axis["positive"], w + ".positive")};
        }
    return map;
}

std::string InputMap::Serialize() const {
    auto names = [](const std::vector<Key>& keys) {
        nlohmann::json list = nlohmann::json::array();
        for (Key k : keys) list.push_back(std::string(KeyName(k)));
        return list;
    };
    // Both sections start as empty objects, so they are written even when the map has no buttons
    // or axes.
    nlohmann::json doc = {{"buttons", nlohmann::json::object()}, {"axes", nlohmann::json::object()}};
    for (const auto& [name, keys] : buttons) doc["buttons"][name] = names(keys);
    for (const auto& [name, axis] : axes) doc["axes"][name] = {{"negative", names(axis.negative)}, {"positive", names(axis.positive)}};
    return doc.dump(2) + "\n";
}

InputMap InputMap::Overlay(const InputMap& shipped, const InputMap& user) {
    // Walking the shipped names, not the user's, is what keeps unknown names out. An empty key
    // list in the user's map still replaces the shipped keys, so a button can be left unbound.
    InputMap out = shipped;
    for (auto& [name, keys] : out.buttons)
        if (auto it = user.buttons.find(name); it != user.buttons.end()) keys = it->second;
    for (auto& [name, axis] : out.axes)
        if (auto it = user.axes.find(name); it != user.axes.end()) axis = it->second;
    return out;
}

// Fixed-step latches are left alone here, since a press must survive frames in which no fixed step
// runs.
void Input::BeginFrame() {
    activity_ = false;
    // Without an edge since the last frame began, every flag is clear already.
    if (frameEdges_) {
        for (auto& s : keys_) s.pressedFrame = s.releasedFrame = false;
        for (auto& [n, b] : buttons_) b.state.pressedFrame = b.state.releasedFrame = false;
        frameEdges_ = false;
    }
    // An ended or cancelled touch stays visible for the rest of its frame and goes here, together
    // with its last position, so that a reused id starts afresh.
    std::erase_if(touches_, [this](const Touch& t) {
        const bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (gone) touchLast_.erase(t.id);
        return gone;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

// Clearing after each fixed step means that when one frame runs several steps, a press is seen by
// the first of them and not by the rest.
void Input::EndFixedStep() { ForgetFixedPresses(); }

void Input::ForgetFixedPresses() {
    if (!fixedLatches_) return;  // no press since the last time: none is latched
    for (auto& s : keys_) s.fixedLatch = false;
    for (auto& [n, b] : buttons_) b.state.fixedLatch = false;
    fixedLatches_ = false;
}

// Records a change from `before` to `after`; equal values set no flag, so a repeated key-down is
// not a new press. Callers pass `before` because a button's previous state is computed, and the
// stored `held` can lag behind when a claim or the map changes.
void Input::Edge(State& s, bool before, bool after) {
    s.held = after;
    if (!before && after) {
        s.pressedFrame = true;
        s.fixedLatch = true;
        frameEdges_ = fixedLatches_ = true;
        activity_ = true;
        ++presses_;
    } else if (before && !after) {
        s.releasedFrame = true;
        frameEdges_ = true;
        activity_ = true;
    }
}

bool Input::AnyKeyHeld(const std::vector<Key>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [this](Key k) { return keys_[Index(k)].held && !Claimed(k); });
}

bool Input::ComputeHeld(std::string_view button) const {
    auto it = buttons_.find(button);
    if (it != buttons_.end() && it->second.direct) return true;
    auto m = map_.buttons.find(button);
    if (m == map_.buttons.end()) return false;
    return AnyKeyHeld(m->second);
}

// Creates the entry if it is missing, even for a name the map lacks. The returned pointer stays
// valid because std::map does not move its nodes on insertion.
Input::ButtonId Input::Button(std::string_view name) const {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
    return ButtonId(&*it);
}

bool Input::ButtonHeld(ButtonId id) const {
    if (!id.entry_) return false;
    ButtonState& b = id.entry_->second;
    if (b.direct) return true;
    // `keys` points into map_, so after SetMap it must be looked up again before use. keysAt
    // starts at 0 and mapVersion_ at 1, which forces the first lookup; a null result is cached
    // too.
    if (b.keysAt != mapVersion_) {
        auto m = map_.buttons.find(id.entry_->first);
        b.keys = m == map_.buttons.end() ? nullptr : &m->second;
        b.keysAt = mapVersion_;
    }
    return b.keys && AnyKeyHeld(*b.keys);
}

void Input::SetKey(Key key, bool down) {
    if (key == Key::Unknown || key == Key::Count) return;
    if (down) lastKind_ = key >= Key::PadA ? Kind::Pad : Kind::Keys;
    // Which buttons this key feeds, and whether they were held before.
    std::vector<std::pair<std::string, bool>> fed;
    for (auto& [name, keys] : map_.buttons)
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) fed.emplace_back(name, ComputeHeld(name));
    State& ks = keys_[Index(key)];
    Edge(ks, ks.held, down);
    if (!down) claimedTillUp_[Index(key)] = false;
    for (auto& [name, before] : fed) {
        auto& b = buttons_[name];
        Edge(b.state, before, ComputeHeld(name));
    }
}

void Input::Claim(Key key) {
    if (key == Key::Unknown || key == Key::Count) return;
    ++claims_[Index(key)];
}

// A surplus call is ignored, so the count never drops below zero. With two claims the first call
// leaves 1 and the key stays claimed; the second reaches 0 and, if the key is still down, holds it
// back until its release.
void Input::Unclaim(Key key) {
    if (key == Key::Unknown || key == Key::Count || claims_[Index(key)] == 0) return;
    if (--claims_[Index(key)] == 0 && keys_[Index(key)].held) claimedTillUp_[Index(key)] = true;
}

// The direct hold is combined with the keys: ending it while a bound key is still down leaves the
// button held and records no release.
void Input::SetButton(std::string_view name, bool down) {
    const bool before = ComputeHeld(name);
    auto& b = buttons_[std::string(name)];
    b.direct = down;
    Edge(b.state, before, ComputeHeld(name));
}

void Input::SetAxisOverride(std::string_view name, float value) {
    axisOverride_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
    activity_ = true;
}

bool Input::ButtonHeld(std::string_view name) const { return ComputeHeld(name); }

bool Input::ButtonPressed(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && Pressed(it->second.state);
}

bool Input::ButtonReleased(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.state.releasedFrame;
}

float Input::Axis(std::string_view name) const {
    // An override of 0 does not pin the axis to rest but hands it back to the keys.
    if (auto o = axisOverride_.find(name); o != axisOverride_.end() && o->second != 0) return o->second;
    auto a = map_.axes.find(name);
    if (a == map_.axes.end()) return 0;
    float v = 0;
    // The break makes several held keys on one side count once, and opposite sides cancel: -1 + 1
    // gives 0. Claims are not consulted here.
    for (Key k : a->second.negative)
        if (keys_[Index(k)].held) { v -= 1; break; }
    for (Key k : a->second.positive)
        if (keys_[Index(k)].held) { v += 1; break; }
    return v;
}

void Input::TouchEvent(int id, TouchPhase phase, Vec2 position) {
    activity_ = true;
    lastKind_ = Kind::Touch;
    auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    if (phase == TouchPhase::Began || it == touches_.end()) {
        if (it == touches_.end()) {
            touches_.push_back({id, TouchPhase::Began, position, {}});
            touchLast_[id] = position;
            if (phase == TouchPhase::Began) return;
            it = touches_.end() - 1;
        } else {
            it->phase = TouchPhase::Began;
            it->position = position;
            it->deltaPosition = {};
            touchLast_[id] = position;
            return;
        }
    }
    const Vec2 last = touchLast_[id];
    it->deltaPosition = it->deltaPosition + (position - last);
    it->position = position;
    touchLast_[id] = position;
    // A touch that began this frame keeps reporting "began" until the frame ends, unless it ends.
    if (it->phase == TouchPhase::Began && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary)) return;
    it->phase = phase;
}

// Goes through SetKey and SetButton so that releases are recorded as edges and late-claimed keys
// are freed. SetButton finds an existing entry for each name in the loop, so the map does not grow
// while it is walked.
void Input::ReleaseAll() {
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        if (keys_[static_cast<std::size_t>(k)].held) SetKey(static_cast<Key>(k), false);
    for (auto& [name, b] : buttons_)
        if (b.direct) SetButton(name, false);
    axisOverride_.clear();
    for (auto& t : touches_)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Cancelled;
}

bool Input::AnyHeld() const {
    if (!touches_.empty()) return true;
    for (const State& k : keys_)
        if (k.held) return true;
    // Buttons held through keys are already covered by the key loop, so just direct holds are
    // looked for here.
    for (const auto& [name, b] : buttons_)
        if (b.direct && b.state.held) return true;
    for (const auto& [name, value] : axisOverride_)
        if (value != 0) return true;
    return false;
}

}  // namespace eng
