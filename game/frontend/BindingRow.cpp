#include "game/frontend/BindingRow.h"

#include "game/frontend/KeyBindings.h"

namespace game {

void BindingRow::Listen() {
    if (KeyBindings* o = owner.get()) o->Listen(*this);
}

void BindingRow::ListenToAdd() {
    if (KeyBindings* o = owner.get()) o->Listen(*this, true);
}

}  // namespace game
