#pragma once
// The frame log (--frame-log FILE): one line for each drawn frame of a window run, to check
// that frames start on time and that a press shows on the screen within a frame. Times are in
// milliseconds from the log's start, on the clock of Now():
//
//   # frame due woke input event caught presses present
//   212 3533.349 3533.391 - - 0 0 3534.870
//
// `due` is when the frame was due, `woke` when the wait before it ended, `input` when that wait
// first saw a press waiting ("-": none came), `event` when an event ended an idle wait (the
// frame's due time then only follows from when the wait ended), `caught` the undrawn frames run
// back to back after an idle wait, `presses` the keys, buttons and fingers going down that the frame read, and
// `present` when its picture was presented ("-": the picture had not changed).
#include <ostream>

namespace app {

class FrameStep;
struct FrameWake;

class FrameLog {
public:
    // `origin` is the time written as 0.
    FrameLog(std::ostream& out, double origin);
    // The frame `frame` (the world's frame count after it) has just run after `wake`.
    void Frame(long frame, const FrameWake& wake, const FrameStep& step);

private:
    double Ms(double t) const { return (t - origin_) * 1000; }
    std::ostream& out_;
    double origin_;
};

}  // namespace app
