#pragma once
// The key-binding panel: one row per input button of the map (buttons that share all their keys,
// such as the two rotation buttons, are one row and are changed together). Activating a row
// waits for the next key or pad button: a key replaces the row's keyboard keys, a pad button
// its pad keys, and the new key is taken away from every other button. The row's "+" waits the
// same way but adds the key beside the row's others. Escape (or pad Back) keeps the old keys. Every change is written to the player's copy of the input map; "reset"
// goes back to the shipped keys and removes the copy.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/input/Input.h"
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
    // Where the rows go, if set: an element with a UiRect under the same parent as this object's
    // children (its sibling in the panel's tree, or its child). The rows fill it from its top, one
    // column after another as it is tall enough for, the columns sharing its width; a layout that
    // changes its size or place lays the rows out anew. Without it the rows stand in one column
    // from `firstRowY`, `rowWidth` wide.
    eng::Ref<eng::Entity> area;
    float fontSize = 32;  // the rows' words

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void Listen(BindingRow& row, bool adding = false);
    void ResetKeys();

    // For tests and the panel's words: the keys of `button` as the row shows them.
    static std::string KeysText(const std::vector<eng::Key>& keys);
    // A row's name as the player reads it: what the buttons do, not the map's names.
    static std::string RowCaption(const std::vector<std::string>& buttons);

private:
    void BuildRows();
    // Puts the rows (and their parts) where `area` or the fields ask.
    void PlaceRows();
    void Bind(eng::Key key);
    void StopListening();
    void Refresh();
    // Saves the change from `before` to the map now in play, merged with another copy's keys.
    void Keep(const eng::InputMap& before);
    eng::FocusGroup* group() const;

    std::vector<eng::Ref<BindingRow>> rows_;
    bool built_ = false;
    eng::Vec2 placedAt_, placedSize_;  // the area's place and size when the rows were placed
    eng::Ref<BindingRow> listening_;
    long listenFrame_ = -1;
    bool adding_ = false;
};

}  // namespace game
