/*
 * Checks MilliSeconds snapshots three ways: a difference across a real sleep, a difference across
 * the wrap of the int millisecond counter, and agreement between the millisecond value and the
 * seconds and microseconds fields. The member and static forms of timeDifference are compared and
 * must give the same result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "core/MilliSeconds.h"

TEST(MilliSeconds, differenceFollowsASleep) {
    MilliSeconds start;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    MilliSeconds end;
    int elapsed = end.timeDifference(start);
    EXPECT_GE(elapsed, 119); // 1 ms for the truncation of each snapshot
    EXPECT_LT(elapsed, 60000);
    EXPECT_EQ(elapsed, MilliSeconds::timeDifference(start, end));
    EXPECT_GE(start.microseconds, 0);
    EXPECT_LT(start.microseconds, 1000000);
}

TEST(MilliSeconds, differenceSurvivesTheWrapOfTheCounter) {
    MilliSeconds earlier;
    MilliSeconds later;
    earlier.milliseconds = INT_MAX - 9;
    later.milliseconds = INT_MIN + 20;
    // Nine steps from INT_MAX - 9 reach INT_MAX, one more wraps to INT_MIN and twenty more reach
    // INT_MIN + 20, so the difference is 30.
    EXPECT_EQ(30, later.timeDifference(earlier));
    earlier.milliseconds = -1;
    later.milliseconds = 1499;
    EXPECT_EQ(1500, MilliSeconds::timeDifference(earlier, later));
}

TEST(MilliSeconds, fieldsAgree) {
    MilliSeconds now;
    // The expected value is built in unsigned arithmetic, so seconds * 1000 may wrap past the int
    // range and the test still compares like with like.
    unsigned int expected =
        static_cast<unsigned int>(now.seconds) * 1000u + static_cast<unsigned int>(now.microseconds) / 1000u;
    EXPECT_EQ(expected, static_cast<unsigned int>(now.getMilliSeconds()));
}
