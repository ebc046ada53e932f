// The window loop's schedule: a steady frame time while the machine keeps up, the real time
// (capped) when it falls behind.
#include <gtest/gtest.h>

#include "platform/common/FrameClock.h"

namespace {

constexpr double kPeriod = 1.0 / 60;

TEST(FrameClock, KeepsUpWithAFixedFrameTimeDespiteLateWakeUps) {
    common::FrameClock clock;
    EXPECT_EQ(clock.WaitTime(100), 0) << "the first frame is due at once";
    EXPECT_EQ(clock.Tick(100), kPeriod);
    EXPECT_NEAR(clock.WaitTime(100.001), kPeriod - 0.001, 1e-9);
    // Each wake-up a little late; the schedule absorbs it rather than drifting.
    double now = 100;
    for (int i = 1; i <= 600; ++i) {
        const double due = 100 + i * kPeriod;
        now = due + 0.002;
        EXPECT_EQ(clock.Tick(now), kPeriod) << i;
    }
    EXPECT_NEAR(clock.WaitTime(now), kPeriod - 0.002, 1e-6);
}

TEST(FrameClock, FallingBehindPassesTheRealTimeCappedAndStartsAgain) {
    common::FrameClock clock;
    clock.Tick(0);
    EXPECT_EQ(clock.Tick(kPeriod), kPeriod);
    EXPECT_NEAR(clock.Tick(kPeriod + 0.05), 0.05, 1e-9) << "three frames' worth in one";
    EXPECT_NEAR(clock.WaitTime(kPeriod + 0.05), kPeriod, 1e-9);
    EXPECT_EQ(clock.Tick(2 * kPeriod + 0.05), kPeriod) << "back on schedule";
    EXPECT_NEAR(clock.Tick(10), 0.1, 1e-12) << "a long stall is one capped frame, not a jump";
    EXPECT_EQ(clock.Tick(10 + kPeriod), kPeriod);
}

TEST(FrameClock, ARestartForgivesASlowStart) {
    common::FrameClock clock;
    clock.Tick(0);
    clock.Restart(0.3);  // the first frame took 0.3 s
    EXPECT_NEAR(clock.WaitTime(0.3), kPeriod, 1e-12);
    EXPECT_EQ(clock.Tick(0.3 + kPeriod), kPeriod);
}

TEST(FrameClock, OtherRates) {
    common::FrameClock clock(1.0 / 30);
    clock.Tick(0);
    EXPECT_NEAR(clock.WaitTime(0.01), 1.0 / 30 - 0.01, 1e-12);
    EXPECT_EQ(clock.Tick(1.0 / 30), 1.0 / 30);
}

}  // namespace
