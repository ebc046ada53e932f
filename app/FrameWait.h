#pragma once
// The native loop's wait between two frames of a FrameStep. It sleeps without spinning: on the
// window's event queue for the long part (so input wakes it), and the last stretch before the
// frame's due time on a plain sleep of sub-millisecond precision, since the queue's timeout counts
// whole milliseconds (except after an idle time that ran out with nothing coming: that frame
// starts from the queue, up to two milliseconds before its due time). A press that comes during
// the wait runs the next frame at once rather than at its due time, unless the game is already a
// frame ahead of the clock: input shows on the screen within a frame, and every frame still lasts
// exactly one frame of game time. A quit ends the wait at once, however far the due time.
#include <optional>

namespace app {

class FrameStep;

// What one wait saw, for the frame log (FrameLog) and the benchmarks.
struct FrameWake {
    double due = 0;                // when the frame that follows was due, on the clock of Now()
    double woke = 0;               // when the wait ended and that frame could start
    std::optional<double> input;   // when a press (IsPress) was first seen waiting, if one came
    bool idle = false;             // nothing moved: the wait was for input or the end of the idle time
    std::optional<double> event;   // when an event (any, a press or not) ended an idle wait
    long caughtUp = 0;             // undrawn frames run back to back after an idle wait
    // The idle wait ran out on the event queue, which looked at the window system as it ended:
    // the frame need not look again (Step(false)). What comes in the moment since is seen by the
    // look that starts the next wait, which then ends at once.
    bool looked = false;
    // A quit was waiting (the close button, SIGTERM, SIGINT): the wait ended then, due or not.
    bool quit = false;
};

// `also`: another time the loop must wake at, idle or not (the sound device's next chore); it is
// met at the frame due at or after it.
FrameWake WaitForNextFrame(FrameStep& step, std::optional<double> also = std::nullopt);

}  // namespace app
