#pragma once
// Presses on on-screen elements. A press goes to the topmost element under it that can take one;
// its release goes back to that same element wherever the pointer is then, and counts as a click
// only when it happens over that element again and the element is a button. A button that acts on
// press was clicked as the pointer went down instead, and its release clicks nothing.
#include <functional>
#include <map>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Entity;
class World;
}  // namespace eng

namespace common {

enum class PointerAction { Down, Up, Click };

class PointerRouter {
public:
    // Told of every action just before it reaches the world, so a recording names the element
    // while it still exists (a click may load another scene).
    using Observer = std::function<void(PointerAction, eng::Entity&)>;

    explicit PointerRouter(eng::World& world) : world_(world) {}
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // `pointer` tells presses apart (touch ids); `at` is a canvas point, y up.
    void Down(int pointer, eng::Vec2 at);
    void Up(int pointer, eng::Vec2 at);
    // Focus lost: every held element hears its release, and nothing is clicked.
    void CancelAll();

    // The topmost element under `at` that takes presses: a button, or an element with a
    // behaviour of its own (anything but its rectangle, picture and text).
    static eng::Entity* TopmostAt(const eng::World& world, eng::Vec2 at);

private:
    void Tell(PointerAction action, eng::Entity& e) {
        if (observer_) observer_(action, e);
    }

    eng::World& world_;
    Observer observer_;
    std::map<int, eng::Ref<eng::Entity>> held_;
};

}  // namespace common
