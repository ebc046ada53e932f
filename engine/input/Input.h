#pragma once
// Input: named buttons from the input map, raw keys, axes, touches.
//
// "Pressed" means the control went down in the current frame. Inside a fixed step it means it went
// down since the previous fixed step instead, so that a press in a frame that runs no fixed step
// still reaches the next fixed step: no press is ever lost.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace eng {

struct InputMap {
    std::map<std::string, std::vector<Key>, std::less<>> buttons;
    struct Axis {
        std::vector<Key> negative, positive;
        bool operator==(const Axis&) const = default;
    };
    std::map<std::string, Axis, std::less<>> axes;

    // Throws DataError naming the file, the place and what is wrong.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;  // input.json
    static InputMap Load(const std::filesystem::path& file);
    static InputMap Parse(const std::string& text, const std::string& fileName);
    // The map as the file format writes it (what Parse reads back).
    std::string Serialize() const;
    // A player's copy laid over the shipped map: the copy's keys replace those of the buttons and
    // axes the shipped map has; names the shipped map does not know are left out, and what the
    // copy does not name keeps the shipped keys (a copy made before a button was added, say).
    static InputMap Overlay(const InputMap& shipped, const InputMap& user);
    bool operator==(const InputMap&) const = default;
};


enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // screen pixels, origin bottom-left, y up
    Vec2 deltaPosition;  // movement since the touch's previous frame
};

class Input {
    struct State {
        bool held = false;
        bool pressedFrame = false;
        bool releasedFrame = false;
        bool fixedLatch = false;
    };
    struct ButtonState {
        State state;
        bool direct = false;  // held through SetButton
        // The button's keys in the map of version keysAt (null: the map has no such button);
        // kept for the queries by ButtonId.
        const std::vector<Key>* keys = nullptr;
        std::uint64_t keysAt = 0;
    };
    using ButtonEntry = std::pair<const std::string, ButtonState>;

public:
    // A named button resolved once (Button below), for queries made every frame without a search
    // by name. It stays good for the life of the Input it came from, across SetMap: the keys are
    // looked up again once the map has changed. A default one is no button: never held or pressed.
    class ButtonId {
    public:
        ButtonId() = default;

    private:
        friend class Input;
        explicit ButtonId(ButtonEntry* e) : entry_(e) {}
        ButtonEntry* entry_ = nullptr;
    };

    void SetMap(InputMap map) {
        map_ = std::move(map);
        ++mapVersion_;
    }
    const InputMap& map() const { return map_; }
    // The map the game ships with, and the file of the player's own copy (empty: none can be
    // kept), for the key-binding screen.
    void SetShippedMap(InputMap map) { shipped_ = std::move(map); }
    const InputMap& shippedMap() const { return shipped_; }
    void SetUserMapFile(std::filesystem::path file) { userMapFile_ = std::move(file); }
    const std::filesystem::path& userMapFile() const { return userMapFile_; }
    bool HasButton(std::string_view name) const { return map_.buttons.count(name) > 0; }
    bool HasAxis(std::string_view name) const { return map_.axes.count(name) > 0; }

    // Called once at the start of every frame, before the frame's events are fed in.
    void BeginFrame();
    void SetFixedPhase(bool inFixedStep) { inFixed_ = inFixedStep; }
    void EndFixedStep();
    // The presses so far no longer reach the next fixed step: a game that stood still (paused)
    // must not act on what was pressed meanwhile once its clock runs again.
    void ForgetFixedPresses();

    // Feeding, from backends and input scripts.
    void SetKey(Key key, bool down);
    void SetButton(std::string_view name, bool down);   // a named button directly, whatever its keys
    void SetAxisOverride(std::string_view name, float value);
    void TouchEvent(int id, TouchPhase phase, Vec2 position);
    void ReleaseAll();  // focus lost: nothing stays held

    // While a key is claimed (by an on-screen menu steering with it) it feeds no named button;
    // raw key queries still see it. Claims nest. A key still held when its last claim ends stays
    // out of the buttons until it is let go, so the press that closed a menu does not also act
    // in the game behind it.
    void Claim(Key key);
    void Unclaim(Key key);
    bool Claimed(Key key) const { return claims_[Index(key)] > 0 || claimedTillUp_[Index(key)]; }

    // Queries.
    bool KeyHeld(Key key) const { return keys_[Index(key)].held; }
    bool KeyPressed(Key key) const { return Pressed(keys_[Index(key)]); }
    bool ButtonHeld(std::string_view name) const;
    bool ButtonPressed(std::string_view name) const;
    bool ButtonReleased(std::string_view name) const;
    ButtonId Button(std::string_view name) const;
    bool ButtonHeld(ButtonId id) const;
    bool ButtonPressed(ButtonId id) const { return id.entry_ && Pressed(id.entry_->second.state); }
    bool ButtonReleased(ButtonId id) const { return id.entry_ && id.entry_->second.state.releasedFrame; }
    // Counts the presses of keys and buttons. While it stays the same, nothing that answered
    // "not pressed" (in a frame or in a fixed step) starts answering "pressed".
    std::uint64_t PressCount() const { return presses_; }
    float Axis(std::string_view name) const;
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
    bool AnyActivity() const { return activity_; }  // something changed this frame
    // What the player last pressed with: a key, a pad's button, or a finger (or the mouse on an
    // on-screen element, which stands in for one). None before the first press.
    enum class Kind { None, Keys, Pad, Touch };
    Kind lastKind() const { return lastKind_; }
    void NoteTouch() { lastKind_ = Kind::Touch; }
    // A key, button or touch is down, or an axis is pushed: the game may act on it every frame.
    bool AnyHeld() const;

private:
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    bool Pressed(const State& s) const { return inFixed_ ? s.fixedLatch : s.pressedFrame; }
    bool ComputeHeld(std::string_view button) const;
    bool AnyKeyHeld(const std::vector<Key>& keys) const;
    void Edge(State& s, bool before, bool after);

    InputMap map_;
    InputMap shipped_;
    std::filesystem::path userMapFile_;
    std::array<State, static_cast<std::size_t>(Key::Count)> keys_{};
    std::array<int, static_cast<std::size_t>(Key::Count)> claims_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> claimedTillUp_{};
    // A button without an entry behaves as one with a default entry: entries are made on demand
    // and never removed (a ButtonId points to one).
    mutable std::map<std::string, ButtonState, std::less<>> buttons_;
    std::uint64_t mapVersion_ = 1;
    std::map<std::string, float, std::less<>> axisOverride_;
    std::vector<Touch> touches_;
    std::map<int, Vec2> touchLast_;
    bool inFixed_ = false;
    bool activity_ = false;
    Kind lastKind_ = Kind::None;
    // Some key or button state has a frame edge, or a fixed-step latch, set since they were last
    // cleared.
    bool frameEdges_ = false;
    bool fixedLatches_ = false;
    std::uint64_t presses_ = 0;
};

}  // namespace eng
