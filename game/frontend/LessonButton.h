#pragma once
#include "engine/core/Component.h"

namespace game {

// The menu's "How to play": the lesson again, in a new game.
class LessonButton : public eng::Component {
public:
    void HowToPlay();
};

}  // namespace game
