#include "game/frontend/TimedNote.h"

#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace game {

void TimedNote::Tell(const std::string& line) {
    eng::Label* label = GetComponent<eng::Label>();
    if (!label) return;
    label->text = line;
    world().RequestRedraw();
    if (clearing_) StopRoutine(clearing_);
    clearing_ = StartRoutine(ClearLater());
}

const std::string& TimedNote::shown() const {
    static const std::string none;
    const eng::Label* label = GetComponent<eng::Label>();
    return label ? label->text : none;
}

eng::Routine TimedNote::ClearLater() {
    co_await eng::WaitSeconds{seconds};
    if (eng::Label* label = GetComponent<eng::Label>()) label->text.clear();
    world().RequestRedraw();
}

}  // namespace game
