#pragma once
// A short line on screen for a few seconds: a thank-you, or where to rate the game. It lives on
// an element with a Label and empties the label again, so the element itself stays active (and
// its routine runs) whether or not a line is shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class TimedNote final : public eng::Component {
public:
    std::string text;   // what Show says
    float seconds = 3;  // game time the line stays

    // Button-bound: says `text`.
    void Show() { Tell(text); }
    // Says `line` for `seconds`; a later line replaces an earlier one and starts the time again.
    void Tell(const std::string& line);
    // The line on screen now, empty when none.
    const std::string& shown() const;

private:
    eng::Routine ClearLater();
    eng::RoutineId clearing_ = 0;
};

}  // namespace game
