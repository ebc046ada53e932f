#pragma once
// Writes what a player does as an input script (the headless runner's format), so that a run of
// the desktop game can be replayed without a window and reach the same state. Every event is
// written with the frame it was fed in; a `dt` line appears whenever a frame lasts otherwise than
// the one before it, and a `network` line whenever the network comes or goes.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "platform/common/InputScript.h"
#include "platform/common/PointerRouter.h"

namespace eng {
class Entity;
class World;
}  // namespace eng

namespace common {

// What a replay needs besides the events: the first comment line spells it out as a command.
struct RecordingStart {
    std::uint64_t seed = 1;
    std::string scene = "Menu";
    std::string file;                                  // the script's own name, for the command
    std::vector<std::pair<std::string, int>> store;    // the store as the run found it
    bool offline = false;
    double adDelay = 1.0;
    std::string date;  // the day the scores date games with; empty: the replay's own
    // The buttons whose keys are the player's own (not the shipped ones): a recording of raw keys
    // replays the same game only with the same key map, so it starts by setting them (`keys`).
    std::vector<std::pair<std::string, std::vector<eng::Key>>> keys;
};

class InputRecorder {
public:
    // The frame length a replay starts with when it is given no --fps.
    static constexpr double kReplayFrameTime = 1.0 / 60;

    explicit InputRecorder(std::ostream& out) : out_(out) {}

    void Start(const RecordingStart& start);
    // Called once per frame, before the frame runs.
    void FrameTime(long frame, double seconds);
    // The network as the game sees it in this frame; a `network` line is written when it differs
    // from what the start line or the last such line said.
    void Network(long frame, bool reachable);
    void Key(long frame, eng::Key key, bool down);
    // Only the first touch (id 0) has a verb; callers pass only that one.
    void Touch(long frame, eng::TouchPhase phase, eng::Vec2 at);
    void Pointer(long frame, PointerAction action, const eng::World& world, const eng::Entity& element);
    // Something the script cannot replay, written down as a comment so a reader knows.
    void Note(long frame, const std::string& what);
    void Focus(long frame);
    // The player closed the full-screen ad (the script's "ad close").
    void AdClose(long frame);
    void Finish(long framesRun);

    // Starts over for a record whose frame 0 is the world's frame `firstFrame`: every frame
    // given from now on is written counted from there, the network as reachable and the frame
    // length as a replay's first, as at the start of a script.
    void Restart(long firstFrame);
    // A frame that ran none of the game (a full-screen ad held it): the frames after it are
    // written one lower, so the record counts only the frames the game itself ran.
    void SkipFrame() { ++frameOffset_; }
    // An event written as it stands (its frame counted as the others are).
    void Event(headless::ScriptEvent e);

    bool Failed() const { return !out_; }

private:
    void Write(headless::ScriptEvent e);

    std::ostream& out_;
    double lastFrameTime_ = kReplayFrameTime;
    bool reachable_ = true;
    bool unflushed_ = false;
    long frameOffset_ = 0;
};

}  // namespace common
