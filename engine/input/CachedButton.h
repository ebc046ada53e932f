#pragma once
// A named button resolved on its first query and then asked by its ButtonId, with no search by
// name per frame. It is resolved again when asked of another Input: a component keeps one for
// the input of its own world, which outlives it.
#include <string_view>

#include "engine/input/Input.h"

namespace eng {

class CachedButton {
public:
    constexpr explicit CachedButton(std::string_view name) : name_(name) {}

    Input::ButtonId Of(const Input& in) {
        if (&in != for_) {
            id_ = in.Button(name_);
            for_ = &in;
        }
        return id_;
    }
    bool Held(const Input& in) { return in.ButtonHeld(Of(in)); }
    bool Pressed(const Input& in) { return in.ButtonPressed(Of(in)); }
    bool Released(const Input& in) { return in.ButtonReleased(Of(in)); }

private:
    std::string_view name_;
    const Input* for_ = nullptr;
    Input::ButtonId id_;
};

}  // namespace eng
