#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace eng {
class Label;
}

namespace game {

class KeyBindings;

// One row of the panel; its button's click starts the wait for a key.
class BindingRow : public eng::Component {
public:
    std::vector<std::string> buttons;  // the input buttons this row changes
    eng::Ref<KeyBindings> owner;
    eng::Ref<eng::Label> keysText;
    void Listen();       // the next key replaces the row's keys of its kind
    void ListenToAdd();  // the next key joins them
};

}  // namespace game
