#pragma once
// Plays input-script events into a world, frame by frame, as the headless runner does: the
// events of a frame go in at its start, a tap goes up in the frame after it went down, and a
// `dt` or `fps` line sets the length of the frames from then on. The runner plays a whole
// script with it; a game brought back from its record plays that record with it.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/InputScript.h"

namespace eng {
class World;
}

namespace app {

// A bad script line found while checking or playing a script: "FILE:LINE: what is wrong".
struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptPlayer {
public:
    // `name` is the script's name in messages. Events must be in frame order, as the parser
    // gives them.
    ScriptPlayer(std::vector<headless::ScriptEvent> events, double frameSeconds, std::string name);

    // Throws ScriptFailure for a line the world cannot take (an unknown button, axis or operation).
    void Check(eng::World& world) const;
    // Adds events for later frames (tests).
    void Add(std::vector<headless::ScriptEvent> more, eng::World& world);

    // Called with the world's input begun for frame `frame`: lets go of last frame's taps and
    // applies every event due by this frame. `applied` (may be empty) hears each event that
    // reached the world. Throws ScriptFailure for a set-up line that fails.
    void BeginFrame(eng::World& world, long frame, const std::function<void(const headless::ScriptEvent&)>& applied = {});
    // The events due by `frame`, taken without reaching the world (a watched game takes none of
    // the player's input); `dt` and `fps` lines still set the frames' length.
    std::vector<headless::ScriptEvent> TakeDue(long frame);
    // The length of the frame about to run.
    double frameSeconds() const { return dt_; }
    // Frames to run to apply every event and see its effect: one after the last event's frame.
    long FramesToEnd() const { return events_.empty() ? 1 : events_.back().frame + 2; }
    bool Done() const { return next_ >= events_.size(); }
    const std::string& name() const { return name_; }

private:
    // False when the event was left out (a note in the log says why).
    bool Apply(eng::World& world, const headless::ScriptEvent& e);
    bool Covered(const eng::World& world) const;
    void CheckEvent(eng::World& world, const headless::ScriptEvent& e) const;
    [[noreturn]] void Fail(const headless::ScriptEvent& e, const std::string& what) const;
    void Note(eng::World& world, const headless::ScriptEvent& e, const std::string& what) const;

    std::vector<headless::ScriptEvent> events_;
    std::string name_;
    std::size_t next_ = 0;
    std::vector<std::string> taps_;
    double dt_;
    bool wasCovered_ = false;
};

}  // namespace app
