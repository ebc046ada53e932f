#pragma once
// The game scene's controls while a kept best game plays back: the speed, pause or continue, and
// leave; at the game's end a line naming it and a button back to the menu. Hidden in play. The
// program that plays the game presses these itself (the player's input never reaches a watched
// game), and calls Show whenever what they say changes.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/ui/Ui.h"

namespace game {

class WatchBar final : public eng::Component {
public:
    eng::Ref<eng::Entity> bar;        // speed, pause, leave
    eng::Ref<eng::Entity> endPanel;   // the line and the menu button, at the game's end
    eng::Ref<eng::Label> speedText;
    eng::Ref<eng::Label> pauseText;
    eng::Ref<eng::Label> endText;

    void OnStart() override { Show(); }
    // Shows the bar as the world's WatchState has it.
    void Show();

    // "2×"
    static std::string SpeedName(int speed);
};

// The menu's "Watch best game" button: shown only while a best game is kept; pressing it asks the
// program for the watch.
class BestGameOffer final : public eng::Component {
public:
    void OnStart() override;
    void Watch();
};

}  // namespace game
