#pragma once
// The key-binding panel: one row per input button of the map (buttons that share all their keys,
// such as the two rotation buttons, are one row and are changed together). Activating a row
// waits for the next key or pad button: a key replaces the row's keyboard keys, a pad button
// its pad keys, and the new key is taken away from every other button. Escape (or pad Back)
// keeps the old keys. Every change is written to the player's copy of the input map; "reset"
// goes back to the shipped keys and removes the copy.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/input/Key.h"
#include "game/frontend/BindingRow.h"

namespace eng {
class FocusGroup;
}  // namespace eng

namespace game {

class KeyBindings : public eng::Component {
public:
    float rowWidth = 860;
    float rowHeight = 92;
    float firstRowY = 470;  // local y of the first row's centre
    float rowSpacing = 104;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void Listen(BindingRow& row);
    void ResetKeys();

    // For tests and the panel's words: the keys of `button` as the row shows them.
    static std::string KeysText(const std::vector<eng::Key>& keys);

private:
    void BuildRows();
    void Bind(eng::Key key);
    void StopListening();
    void Refresh();
    void Keep();
    eng::FocusGroup* group() const;

    std::vector<eng::Ref<BindingRow>> rows_;
    bool built_ = false;
    eng::Ref<BindingRow> listening_;
    long listenFrame_ = -1;
};

}  // namespace game
