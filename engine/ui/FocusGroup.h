#pragma once
// Keyboard and gamepad steering of on-screen buttons. A focus group is a menu or panel: its
// buttons are the interactable buttons in its entity's subtree (not those of a group nested in
// it). Of the groups that are active, the one with the highest layer (the later one on a tie)
// steers: arrows and the d-pad move the focus to the nearest button that way, Tab and Shift+Tab
// step through the buttons in order, Enter, Space and pad A click the focused button, Escape,
// Backspace and pad B click the group's `back` button. While any group is active those keys are
// claimed, so they feed no named input button of the game behind the menu.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/input/Key.h"

namespace eng {

class World;

class FocusGroup final : public Component {
public:
    Ref<Entity> first;   // focused when the group comes up; null: its first button
    Ref<Entity> back;    // clicked on Escape / pad B; null: nothing happens
    Ref<Entity> marker;  // an on-screen element laid over the focused button while this group steers
    int layer = 0;
    // Space presses the focused button too, unless the menu has its own use for that key.
    bool spaceClicks = true;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    // The group that steers now, or null.
    static FocusGroup* Top(const World& world);
    // The focused button of the steering group, or null (what the state dump shows).
    static Entity* Focused(const World& world);

    Entity* focused() const { return focused_.get(); }
    void Focus(Entity* button);
    // The group's buttons, in tree order.
    std::vector<Entity*> Buttons() const;
    // While held (a control waiting for a key, say) the group reads no keys; the frame that
    // releases it is skipped too, so the key that ended the wait does not also steer.
    void HoldInput(bool on);

    static const std::vector<Key>& SteeringKeys();

private:
    void Steer();
    void Move(Vec2 direction);
    void Step(int by);
    void ShowMarker(bool on);
    bool ValidFocus() const;
    bool OwnsButton(const Entity& e) const;
    Entity* Initial() const;

    Ref<Entity> focused_;
    bool held_ = false;
    bool steering_ = false;  // was the steering group at its last frame
    long ignoreFrame_ = -1;
};

}  // namespace eng
