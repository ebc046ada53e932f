#pragma once
// A window loop's schedule: frames are due at a fixed rate and each lasts exactly one period,
// so a played game runs as a replay with the same frame time does. Only when the machine falls a
// whole frame behind does a frame get the time that really passed (capped, so a stall does not
// turn into one huge jump), and the schedule starts again from then.
namespace common {

class FrameClock {
public:
    explicit FrameClock(double period = 1.0 / 60, double longestFrame = 0.1)
        : period_(period), longestFrame_(longestFrame) {}

    // Seconds until the next frame is due; 0 when it is due now.
    double WaitTime(double now) const;
    // A frame starts at `now`: the time it lasts.
    double Tick(double now);
    // Counts from `now` as if a frame had just started, so a slow start-up (the first frame loads
    // every picture) is not taken for the machine falling behind.
    void Restart(double now);

    double period() const { return period_; }
    // When the next frame is due (meaningless before the first Tick or Restart).
    double nextDue() const { return next_; }
    bool started() const { return started_; }

private:
    double period_;
    double longestFrame_;
    double next_ = 0;
    double last_ = 0;
    bool started_ = false;
};

}  // namespace common
