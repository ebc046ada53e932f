/*
 * Checks a line log that keeps what is written in order, drops the oldest lines beyond a set
 * capacity and can copy lines to stderr. Each test builds its own log, writes to it and compares
 * what Lines returns.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturedStderr.h"

namespace {

using Lines = std::vector<std::string>;

TEST(Log, KeepsLinesInOrderUntilCleared) {
    eng::Log log;
    log.Write("first");
    log.Write("second");
    EXPECT_EQ(log.Lines(), (Lines{"first", "second"}));
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    log.Write("after");
    EXPECT_EQ(log.Lines(), (Lines{"after"}));
}

TEST(Log, CapacityDropsOldestLines) {
    eng::Log log;
    log.SetCapacity(3);
    for (int i = 0; i < 200; ++i) {
        log.Write(std::to_string(i));
        // Lines is read after each write here, so the limit must hold at every moment, not just at
        // the end.
        ASSERT_LE(log.Lines().size(), 3u) << "after line " << i;
    }
    EXPECT_EQ(log.Lines(), (Lines{"197", "198", "199"}));

    // Shrinking a full log keeps the newest lines.
    log.SetCapacity(1);
    EXPECT_EQ(log.Lines(), (Lines{"199"}));
    log.SetCapacity(0);
    log.Write("gone");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Log, LargeCapacityKeepsTheNewestWindow) {
    // Many writes between reads, past the capacity: the window must still be exact.
    eng::Log log;
    log.SetCapacity(100);
    for (int i = 0; i < 1000; ++i) log.Write(std::to_string(i));
    const Lines& lines = log.Lines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "900");
    EXPECT_EQ(lines.back(), "999");
}

TEST(Log, EchoGoesToStderrOnlyWhenOn) {
    eng::Log log;
    test::CapturedStderr err;
    log.Write("quiet");
    log.SetEcho(true);
    log.Write("loud");
    log.SetEcho(false);
    log.Write("quiet again");
    // Only the line written while echo was on reaches stderr, with its prefix, yet all three are
    // stored.
    EXPECT_EQ(err.text(), "[log] loud\n");
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
