// Tests of Channel: linear and spline keys and each rule before the first and after the last key.
#include "scene/Channel.h"

#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fills a channel with n keys; flags may be null (all spline).
void fillChannel(Channel& channel, const float* values, const float* frames, const int* flags, int n) {
    // One entry per key goes into each of the six lists. Tension, continuity and bias are all 0,
    // so a spline segment reduces to the plain Hermite weights worked in hermiteValuesByHand.
    FloatLinkedList valueList, frameList, tension, continuity, bias;
    IntLinkedList flagList;
    for (int k = 0; k < n; k++) {
        valueList.addLast(values[k]);
        frameList.addLast(frames[k]);
        // A null flags array gives every key flag 0, which these tests use for spline keys; 1
        // makes the segment that starts at that key straight.
        flagList.addLast(flags ? flags[k] : 0);
        tension.addLast(0.0f);
        continuity.addLast(0.0f);
        bias.addLast(0.0f);
    }
    // All six lists are attached before init() runs. When a list is swapped afterwards, the tests
    // call init() again (see framesShorterThanValuesLimitKeys).
    channel.addChannel(&valueList);
    channel.addMotionFrame(&frameList);
    channel.setLinearFlags(&flagList);
    channel.addTension(&tension);
    channel.addContinuity(&continuity);
    channel.addBias(&bias);
    channel.init();
}

// Value at one scene frame of a fresh channel.
float valueAt(const float* values, const float* frames, const int* flags, int n, float sceneFrame, int pre = 1,
              int end = 1, float firstFrame = 0.0f) {
    // Each call builds a new channel, so no clock or segment-search state from an earlier read can
    // carry over. segmentSearchGivesSameValuesInAnyOrder uses this as its reference.
    Channel channel;
    fillChannel(channel, values, frames, flags, n);
    channel.setPreBehavior(pre);
    channel.setEndBehavior(end);
    // A scene of 1000 frames lies far beyond every key used here, so no wrap at the scene end
    // affects these single reads.
    channel.setFirstFrameInScene(firstFrame, 1000.0f);
    channel.setSceneFrame(sceneFrame);
    return channel.getValue();
}

// 0, 10, 30 at frames 0, 10, 20, every segment straight: value(t) = t up to 10, then
// 10 + 2 (t - 10). Easy to follow by hand through every behaviour.
const float kRampValues[3] = {0.0f, 10.0f, 30.0f};
// Keys sit 10 frames apart, so the first segment has slope 1 and the second slope 2, and the last
// key is at E = 20.
const float kRampFrames[3] = {0.0f, 10.0f, 20.0f};
// Every key is flagged linear, so each expected value in the behaviour tables is straight-line
// arithmetic: frame 5 gives 5 and frame 15 gives 10 + 2 x 5 = 20.
const int kRampFlags[3] = {1, 1, 1};

// 0, 10, 0 at frames 0, 10, 20 (spline)
const float kPeakValues[3] = {0.0f, 10.0f, 0.0f};
// The keys are symmetric about frame 10, so frames 5 and 15 give the same spline value, 6.25.
const float kPeakFrames[3] = {0.0f, 10.0f, 20.0f};

} // namespace

// A quotient is returned only for a positive divisor. Zero and negative divisors both give 0, not
// an infinity or a sign flip.
TEST(Channel, divGivesZeroForNonPositiveDivisor) {
    EXPECT_FLOAT_EQ(2.5f, Channel::div(5.0f, 2.0f));
    EXPECT_EQ(0.0f, Channel::div(5.0f, 0.0f));
    EXPECT_EQ(0.0f, Channel::div(5.0f, -2.0f));
}

// Truncation goes toward zero (29.999995 gives 29, -3.7 gives -3). NaN maps to 0, and doubles
// outside the int range clamp to INT_MAX and INT_MIN.
TEST(Channel, truncFrameSaturates) {
    EXPECT_EQ(29, Channel::truncFrame(29.999995));
    EXPECT_EQ(-3, Channel::truncFrame(-3.7));
    EXPECT_EQ(0, Channel::truncFrame(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(2147483647, Channel::truncFrame(1e30));
    EXPECT_EQ(-2147483647 - 1, Channel::truncFrame(-1e30));
}

// With no list ever added, init, increaseTime and setSceneFrame must all be harmless, and the
// value stays 0.
TEST(Channel, neverFilledChannelReadsZero) {
    Channel channel;
    channel.init();
    channel.increaseTime(5.0f);
    channel.setSceneFrame(3.0f);
    EXPECT_EQ(0.0f, channel.getValue());
    EXPECT_FALSE(channel.hasValues());
}

// Every clock call below runs against an empty key set, including a negative first scene frame;
// the value still reads 0.
TEST(Channel, zeroKeysGiveZero) {
    Channel channel;
    fillChannel(channel, nullptr, nullptr, nullptr, 0);
    channel.setFirstFrameInScene(-5.0f, 30.0f);
    channel.increaseTime(1.0f);
    channel.resetEndOfTime(30.0f);
    channel.setSceneFrame(4.0f);
    channel.forceResetTime();
    EXPECT_EQ(0.0f, channel.getValue());
    EXPECT_EQ(0, channel.getKeyCount());
}

// A lone key has no segment to evaluate, so the value is that key's value whatever the time.
TEST(Channel, singleKeyIgnoresTime) {
    const float value = 7.5f, frame = 3.0f;
    Channel channel;
    fillChannel(channel, &value, &frame, nullptr, 1);
    EXPECT_EQ(7.5f, channel.getValue());
    channel.increaseTime(12.0f);
    channel.setSceneFrame(40.0f);
    EXPECT_EQ(7.5f, channel.getValue());
    // The clock does not advance with a single key: after increaseTime(12) and setSceneFrame(40)
    // the scene frame still reads 0.
    EXPECT_EQ(0.0f, channel.getSceneFrame());

    Channel emptied;
    // empty(v) leaves a channel without keys that reads v rather than 0.
    emptied.empty(-2.0f);
    emptied.increaseTime(3.0f);
    EXPECT_EQ(-2.0f, emptied.getValue());
}

// Two keys give no neighbour for a spline tangent, so flag 0 still draws a straight line: value =
// 3 + frame, and frame 2.5 gives 5.5.
TEST(Channel, twoKeysAreLinearEvenWhenFlaggedSpline) {
    const float values[2] = {3.0f, 13.0f};
    const float frames[2] = {0.0f, 10.0f};
    for (int frame = 0; frame < 10; frame++) {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(3.0f + frame, valueAt(values, frames, nullptr, 2, (float)frame), 1e-5f);
    }
    EXPECT_NEAR(5.5f, valueAt(values, frames, nullptr, 2, 2.5f), 1e-5f);
    // from the last key on, end behaviour 1 holds the value of one frame before it
    EXPECT_NEAR(12.0f, valueAt(values, frames, nullptr, 2, 10.0f), 1e-5f);
}

// Tension, continuity and bias are 0 in every case, so only the key values, key frames and the
// phantom end keys shape the curve.
TEST(Channel, hermiteValuesByHand) {
    // Worked from h1 = 2u^3 - 3u^2 + 1, h2 = 3u^2 - 2u^3, h3 = u^3 - 2u^2 + u, h4 = u^3 - u^2,
    // tangents scaled by span / (t2 - t0) and span / (t3 - t1), phantom keys at the ends.
    const float rampValues[4] = {0.0f, 10.0f, 20.0f, 0.0f};
    const float rampFrames[4] = {0.0f, 10.0f, 20.0f, 30.0f};
    const float unevenValues[3] = {0.0f, 10.0f, 20.0f};
    const float unevenFrames[3] = {0.0f, 10.0f, 40.0f};
    const int middleLinear[3] = {0, 1, 0};
    struct Case {
        const float* values;
        const float* frames;
        const int* flags;
        int n;
        float sceneFrame;
        float expected;
        const char* why;
    };
    // Each expectation is p0 h1 + p1 h2 + T0 h3 + T1 h4. At u = 1/2 the weights are 1/2, 1/2, 1/8
    // and -1/8, so the uneven case is 5 + 10/8 - 5/8. There T0 = 10 comes from the phantom key and
    // T1 = 20 x 10 / 40 = 5. A linear flag bends only the segment that starts at its key: frame 12
    // lies on 10 - 2 = 8.
    const Case cases[] = {
        {kPeakValues, kPeakFrames, nullptr, 3, 0.0f, 0.0f, "first key"},
        {kPeakValues, kPeakFrames, nullptr, 3, 2.5f, 2.96875f, "u = 1/4 against the phantom key (-10, -10)"},
        {kPeakValues, kPeakFrames, nullptr, 3, 5.0f, 6.25f, "u = 1/2: 5 + tangent 10 * h3 1/8"},
        {kPeakValues, kPeakFrames, nullptr, 3, 10.0f, 10.0f, "passes through the middle key"},
        {kPeakValues, kPeakFrames, nullptr, 3, 15.0f, 6.25f, "mirror image against the phantom (30, -10)"},
        {kPeakValues, kPeakFrames, middleLinear, 3, 15.0f, 5.0f, "middle key flagged linear: straight"},
        {kPeakValues, kPeakFrames, middleLinear, 3, 12.0f, 8.0f, "middle key flagged linear: straight"},
        {kPeakValues, kPeakFrames, middleLinear, 3, 5.0f, 6.25f, "first segment stays a spline"},
        {rampValues, rampFrames, nullptr, 4, 15.0f, 16.875f, "interior segment: 15 + 10/8 + 5/8"},
        {unevenValues, unevenFrames, nullptr, 3, 5.0f, 5.625f, "uneven keys: 5 + 20/2/8 - 20/4/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The tolerance absorbs float rounding in the cubic weights. Key values are exact binary
        // fractions, so the expected numbers are exact.
        EXPECT_NEAR(c.expected, valueAt(c.values, c.frames, c.flags, c.n, c.sceneFrame), 1e-5f);
    }
}

TEST(Channel, endBehaviorsTable) {
    // E = 20, length 20; scene frames E + 3 and E + 23 (second cycle).
    struct Case {
        int end;
        float sceneFrame;
        float expected;
        const char* why;
    };
    // Time past the end is measured from the first key. Behaviour 3 reads 20 - 3 = 17, which gives
    // 10 + 2 x 7 = 24. Behaviour 4 adds the last key minus the first key, 30 - 0, once per cycle,
    // so 43 gives 3 + 60. Behaviour 5 continues the last segment's slope of 2.
    const Case cases[] = {
        {0, 23.0f, 28.0f, "0 holds like 1"},
        {1, 23.0f, 28.0f, "hold: time length - 1 = 19, one frame before the last key"},
        {1, 20.0f, 28.0f, "hold from the last key on"},
        {2, 23.0f, 3.0f, "repeat: time 3"},
        {2, 43.0f, 3.0f, "repeat, second cycle: time 3"},
        {3, 23.0f, 24.0f, "repeat backwards: time length - 3 = 17"},
        {4, 23.0f, 33.0f, "offset repeat: time 3 plus (30 - 0) x 1"},
        {4, 43.0f, 63.0f, "offset repeat, second cycle: time 3 plus (30 - 0) x 2"},
        {5, 23.0f, 36.0f, "linear extension: 30 + 3 x slope 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The pre behaviour stays 1 so that only the end behaviour varies; the first scene frame
        // stays 0, so frames are key times.
        EXPECT_NEAR(c.expected, valueAt(kRampValues, kRampFrames, kRampFlags, 3, c.sceneFrame, 1, c.end), 1e-5f);
    }
}

TEST(Channel, preBehaviorsTable) {
    // Scene first frame -10 shifts every key 10 frames later: F = 10, E = 30, length 20.
    struct Case {
        int pre;
        float sceneFrame;
        float expected;
        const char* why;
    };
    // Frame 5 lies 5 frames before F = 10. Behaviour 2 maps it to time 20 - 5 = 15, which gives
    // 20. Behaviour 3 mirrors that to 20 - 15 = 5. Behaviour 4 subtracts one cycle, 20 - 30 = -10.
    // Behaviour 5 extends the first segment's slope of 1 backwards to -5.
    const Case cases[] = {
        {0, 5.0f, 0.0f, "0 holds like 1"},
        {1, 5.0f, 0.0f, "hold: the first key"},
        {2, 5.0f, 20.0f, "repeat: 5 frames before F is time 15"},
        {3, 5.0f, 5.0f, "repeat backwards: time length - 15 = 5"},
        {4, 5.0f, -10.0f, "offset repeat: time 15 minus (30 - 0) x 1"},
        {5, 5.0f, -5.0f, "linear extension: 0 - 5 x slope 1"},
        {1, 15.0f, 5.0f, "inside the keys the offset only shifts: time 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A first frame of -10 shifts the keys to scene frames 10, 20 and 30; the end behaviour
        // stays 1.
        EXPECT_NEAR(c.expected, valueAt(kRampValues, kRampFrames, kRampFlags, 3, c.sceneFrame, c.pre, 1, -10.0f),
                    1e-5f);
    }
}

TEST(Channel, negativeFirstSceneFrameGivesFrameOffset) {
    Channel channel;
    fillChannel(channel, kRampValues, kRampFrames, kRampFlags, 3);
    // A first frame of -10 gives an offset of 10. The length is the last key frame minus the
    // first, 20 - 0.
    channel.setFirstFrameInScene(-10.0f, 61.0f);
    EXPECT_EQ(10, channel.getFrameOffset());
    EXPECT_EQ(20, channel.getLength());
    // only the first call counts
    channel.setFirstFrameInScene(-30.0f, 100.0f);
    // The second call, with -30 and a longer scene, changes nothing; the offset keeps the value
    // from the first call.
    EXPECT_EQ(10, channel.getFrameOffset());

    Channel positive;
    fillChannel(positive, kRampValues, kRampFrames, kRampFlags, 3);
    positive.setFirstFrameInScene(1.0f, 61.0f);
    // A positive first frame gives no offset; only a negative one shifts the keys.
    EXPECT_EQ(0, positive.getFrameOffset());
}

TEST(Channel, keyAtOneSecondTruncatesToFrame29) {
    // The scene parser divides seconds by 0.0333333, held in single precision as
    // 0.03333333879709244: a key at 1.0 s lands just below frame 30 and the length
    // truncates to 29.
    const float secondsPerFrame = 0.03333333879709244f;
    // 1 / 0.03333333879709244 falls a few millionths short of 30, as the two checks below confirm.
    const float frames[2] = {0.0f, 1.0f / secondsPerFrame};
    const float values[2] = {0.0f, 1.0f};
    EXPECT_LT(frames[1], 30.0f);
    EXPECT_NEAR(29.999995f, frames[1], 1e-5f);
    Channel channel;
    fillChannel(channel, values, frames, nullptr, 2);
    channel.setFirstFrameInScene(0.0f, 100.0f);
    // The length is truncated toward zero as in truncFrameSaturates, so 29.999995 gives 29, not
    // 30.
    EXPECT_EQ(29, channel.getLength());
}

TEST(Channel, clockHoldsOrWrapsAtSceneEnd) {
    // 31 scene frames: the clock wraps at frame 30.
    struct Case {
        int end;
        bool hold;
        int steps;
        float sceneFrame;
        float value;
        const char* why;
    };
    // With 31 scene frames the wrap point is 30. With hold set, behaviour 1 stops at frame 30 and
    // reads time 19, value 28, even after 35 steps. Behaviour 2 wraps even with hold set, and 30
    // steps land on 30 - 30 = 0.
    const Case cases[] = {
        {1, true, 29, 29.0f, 28.0f, "before the wrap point"},
        {1, true, 35, 30.0f, 28.0f, "end behaviour 1 holds at numberOfSceneFrames - 1"},
        {1, false, 33, 3.0f, 3.0f, "without the hold flag it wraps"},
        {2, true, 30, 0.0f, 0.0f, "wraps to 30 - 30 = 0"},
        {2, true, 33, 3.0f, 3.0f, "and runs on from there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Channel channel;
        fillChannel(channel, kRampValues, kRampFrames, kRampFlags, 3);
        channel.setEndBehavior(c.end);
        channel.setHoldAtSceneEnd(c.hold);
        for (int i = 0; i < c.steps; i++) {
            // This is repeated every step, though only the first call counts (see
            // negativeFirstSceneFrameGivesFrameOffset).
            channel.setFirstFrameInScene(0.0f, 31.0f);
            channel.increaseTime(1.0f);
            // When resetEndOfTime returns false, the loop calls setSceneFrame() with no argument
            // to move the scene frame on with the advanced clock.
            if (!channel.resetEndOfTime(31.0f))
                channel.setSceneFrame();
        }
        EXPECT_FLOAT_EQ(c.sceneFrame, channel.getSceneFrame());
        EXPECT_NEAR(c.value, channel.getValue(), 1e-5f);
    }
}

// Frame 15 first reads 20 on the ramp. The reset must bring the scene frame, the time and the
// value back to frame 0 without another setSceneFrame call.
TEST(Channel, forceResetTimeRestartsAtSceneFrameZero) {
    Channel channel;
    fillChannel(channel, kRampValues, kRampFrames, kRampFlags, 3);
    channel.setFirstFrameInScene(0.0f, 100.0f);
    channel.setSceneFrame(15.0f);
    EXPECT_FLOAT_EQ(20.0f, channel.getValue());
    channel.forceResetTime();
    EXPECT_EQ(0.0f, channel.getSceneFrame());
    EXPECT_EQ(0.0f, channel.getTime());
    EXPECT_EQ(0.0f, channel.getValue());
}

TEST(Channel, segmentSearchGivesSameValuesInAnyOrder) {
    // The search resumes from the last segment; jumping back and forth must give the
    // values a fresh channel gives.
    const float values[5] = {0.0f, 4.0f, -3.0f, 8.0f, 1.0f};
    const float frames[5] = {0.0f, 7.0f, 9.0f, 20.0f, 31.0f};
    // The order jumps backwards and forwards, lands exactly on keys 0, 7, 9 and 31 where two
    // segments meet, and visits 30.5 inside the last segment.
    const float order[] = {25.0f, 3.0f, 17.0f, 0.0f, 30.5f, 8.0f, 9.0f, 7.0f, 31.0f, 12.0f};
    Channel channel;
    fillChannel(channel, values, frames, nullptr, 5);
    channel.setFirstFrameInScene(0.0f, 100.0f);
    for (float frame : order) {
        SCOPED_TRACE(frame);
        channel.setSceneFrame(frame);
        // EXPECT_EQ compares exactly, so a resumed search must pick the very segment a fresh
        // search picks, including at shared key frames.
        EXPECT_EQ(valueAt(values, frames, nullptr, 5, frame), channel.getValue());
    }
}

TEST(Channel, zeroLengthRangesStayFinite) {
    // Two keys at one frame, and a spline with a repeated middle frame: every
    // behaviour at frames before, on and after the keys gives a finite value.
    const float sameValues[2] = {1.0f, 3.0f};
    const float sameFrames[2] = {5.0f, 5.0f};
    const float repeatedValues[4] = {0.0f, 2.0f, 6.0f, 1.0f};
    const float repeatedFrames[4] = {0.0f, 10.0f, 10.0f, 20.0f};
    const float sceneFrames[] = {0.0f, 4.0f, 5.0f, 6.0f, 10.0f, 15.0f, 40.0f};
    // Codes 0 to 6 are used both as pre and end behaviours, one beyond the 0–5 used in the tables.
    // Any of them must give a finite value.
    for (int code = 0; code <= 6; code++) {
        for (float frame : sceneFrames) {
            SCOPED_TRACE(testing::Message() << "code " << code << " frame " << frame);
            // Two keys on frame 5 give a length of 0, so every wrap or mirror step would divide by
            // that length.
            const float a = valueAt(sameValues, sameFrames, nullptr, 2, frame, code, code);
            // The repeated frame 10 gives a zero span inside the spline, where a tangent scale of
            // span / (t2 - t0) can meet a zero denominator.
            const float b = valueAt(repeatedValues, repeatedFrames, nullptr, 4, frame, code, code);
            EXPECT_TRUE(std::isfinite(a)) << a;
            EXPECT_TRUE(std::isfinite(b)) << b;
        }
    }
}

TEST(Channel, badStepsKeepValueFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Steps include NaN, both infinities, values near FLT_MAX, and a large negative and a large
    // positive step.
    const float steps[] = {nan, inf, -inf, 3e38f, 1e30f, -1e30f, -1e6f, 1e9f};
    for (int code = 0; code <= 6; code++) {
        for (float step : steps) {
            SCOPED_TRACE(testing::Message() << "code " << code << " step " << step);
            Channel channel;
            fillChannel(channel, kPeakValues, kPeakFrames, nullptr, 3);
            channel.setPreBehavior(code);
            channel.setEndBehavior(code);
            for (int frame = 0; frame < 4; frame++) {
                channel.setFirstFrameInScene(0.0f, 61.0f);
                // Only the second of four steps is bad. The clock has already moved once and two
                // normal steps follow, so recovery is checked as well as the jump.
                channel.increaseTime(frame == 1 ? step : 1.0f);
                if (!channel.resetEndOfTime(61.0f))
                    channel.setSceneFrame();
                channel.update();
                // ASSERT stops at the first non-finite value, so one bad code and step pair does
                // not flood the log.
                ASSERT_TRUE(std::isfinite(channel.getValue())) << channel.getValue();
                ASSERT_TRUE(std::isfinite(channel.getSceneFrame())) << channel.getSceneFrame();
            }
        }
    }
}

TEST(Channel, framesShorterThanValuesLimitKeys) {
    const float values[3] = {1.0f, 2.0f, 3.0f};
    const float frames[3] = {0.0f, 10.0f, 20.0f};
    Channel channel;
    fillChannel(channel, values, frames, nullptr, 3);
    FloatLinkedList shortFrames;
    shortFrames.addLast(0.0f);
    shortFrames.addLast(10.0f);
    // The new frame list is shorter than the value list. After init() again, the key count is the
    // smaller of the two, 2.
    channel.addMotionFrame(&shortFrames);
    channel.init();
    EXPECT_EQ(2, channel.getKeyCount());
    channel.setFirstFrameInScene(0.0f, 100.0f);
    channel.setSceneFrame(30.0f);
    // Two keys 1 and 2 at frames 0 and 10 are straight. Holding at time 9 gives 1 + 9 / 10 = 1.9.
    EXPECT_FLOAT_EQ(1.9f, channel.getValue()); // hold: time length - 1 = 9
}

TEST(Channel, sceneWithoutLengthRestartsClock) {
    // numberOfSceneFrames 0: the wrap point is -1. Subtracting it would push the
    // clock one frame further every frame; the channel restarts instead.
    Channel channel;
    fillChannel(channel, kRampValues, kRampFrames, kRampFlags, 3);
    channel.setEndBehavior(2);
    for (int i = 0; i < 5; i++) {
        channel.setFirstFrameInScene(0.0f, 0.0f);
        channel.increaseTime(1.0f);
        // resetEndOfTime returns true every frame, so setSceneFrame() is never reached and the
        // frame stays at 0.
        EXPECT_TRUE(channel.resetEndOfTime(0.0f));
    }
    EXPECT_EQ(0.0f, channel.getSceneFrame());
    EXPECT_EQ(0.0f, channel.getValue());
}

TEST(Channel, nonFiniteSceneFrameIsIgnored) {
    Channel channel;
    fillChannel(channel, kRampValues, kRampFrames, kRampFlags, 3);
    channel.setFirstFrameInScene(0.0f, 61.0f);
    channel.setSceneFrame(5.0f);
    // A NaN scene frame is dropped and the frame stays 5. The next step of 1 moves it to 6, which
    // reads 6 on the ramp's first segment.
    channel.setSceneFrame(std::numeric_limits<float>::quiet_NaN());
    channel.increaseTime(1.0f);
    EXPECT_EQ(6.0f, channel.getSceneFrame());
    EXPECT_FLOAT_EQ(6.0f, channel.getValue());
}
