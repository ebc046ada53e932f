#include "game/frontend/LessonButton.h"

#include "engine/core/World.h"
#include "game/frontend/Lesson.h"

namespace game {

void LessonButton::HowToPlay() {
    world().store().Set(Lesson::kDoneKey, 0);
    world().SetTimeScale(1);
    world().LoadScene("Game");
}

}  // namespace game
