// Tests of Motion: defaults, indices outside the array and channels advanced together.
#include "scene/Motion.h"

#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"

#include <gtest/gtest.h>

namespace {

// Two straight keys: from `from` at frame 0 to `to` at frame 10.
void addRamp(Motion& handler, int index, float from, float to) {
    // Each key needs one entry in every list: values and frames give the two keys (0 at frame 0,
    // the end value at frame 10), and the loop adds one flag, tension, continuity and bias entry
    // per key.
    FloatLinkedList values, frames, tension, continuity, bias;
    IntLinkedList flags;
    values.addLast(from);
    values.addLast(to);
    frames.addLast(0.0f);
    frames.addLast(10.0f);
    for (int k = 0; k < 2; k++) {
        flags.addLast(1);
        tension.addLast(0.0f);
        continuity.addLast(0.0f);
        bias.addLast(0.0f);
    }
    handler.addChannel(index, &values, &frames, &flags, &tension, &continuity, &bias);
}

} // namespace

TEST(Motion, startsWithDefaults) {
    // ITEM_CHANNEL_COUNT yields the nine channels checked next.
    Motion handler(Motion::ITEM_CHANNEL_COUNT);
    EXPECT_EQ(9, handler.getChannelCount());
    EXPECT_EQ(-1, handler.parentIndex);
    EXPECT_EQ(-1, handler.sceneParentIndex);
    EXPECT_EQ(-1, handler.parentNumber);
    EXPECT_EQ(-1, handler.boneOwnerNumber);
    EXPECT_FALSE(handler.parentByName);
    EXPECT_TRUE(handler.visible);
    EXPECT_EQ(0.0f, handler.pivotX + handler.pivotY + handler.pivotZ);
    EXPECT_EQ(0, handler.getSceneFrame());
    for (int i = 0; i < 9; i++) {
        ASSERT_NE(nullptr, handler.getChannel(i));
        // Every channel starts with end behavior 1.
        EXPECT_EQ(1, handler.getChannel(i)->getEndBehavior());
    }
}

TEST(Motion, indexesOutsideTheArrayAreIgnored) {
    Motion handler(3);
    // With three channels, index 3 is one past the last and -1 lies before the first; none of
    // these calls may touch a channel, so reads at those indices give 0 and getChannel gives null.
    addRamp(handler, 3, 0.0f, 1.0f);
    addRamp(handler, -1, 0.0f, 1.0f);
    handler.setPreBehavior(7, 2);
    handler.setEndBehavior(-2, 2);
    handler.empty(3, 5.0f);
    EXPECT_EQ(0.0f, handler.getChannelValue(3));
    EXPECT_EQ(0.0f, handler.getChannelValue(-1));
    EXPECT_EQ(nullptr, handler.getChannel(3));

    Motion none(0);
    // A motion with no channels must still accept a time step, and its scene frame stays 0.
    none.behaviorHandler(1.0f, 0.0f, 61.0f);
    EXPECT_EQ(0, none.getSceneFrame());
}

TEST(Motion, behaviorHandlerAdvancesFilledChannelsOnly) {
    // Channel 1 is never filled (a motion block that names fewer channels).
    Motion handler(3);
    // Channel 0 ramps from 0 to 20 over 10 frames, channel 2 is set to 4 by empty(), and channel 1
    // is left unfilled.
    addRamp(handler, 0, 0.0f, 20.0f);
    handler.empty(2, 4.0f);
    handler.init();
    handler.setEndBehavior(2);
    // Three steps of 1.5 reach frame 4.5, and the ramp's 2 per frame gives 9; getSceneFrame
    // reports 4, the whole part.
    for (int frame = 0; frame < 3; frame++)
        handler.behaviorHandler(1.5f, 0.0f, 61.0f);
    EXPECT_FLOAT_EQ(9.0f, handler.getChannelValue(0)); // frame 4.5 of 0 -> 20 over 10
    EXPECT_EQ(0.0f, handler.getChannelValue(1));
    EXPECT_EQ(4.0f, handler.getChannelValue(2));
    EXPECT_EQ(4, handler.getSceneFrame());
    // The one-argument setEndBehavior also reaches the unfilled channel 1.
    EXPECT_EQ(2, handler.getChannel(1)->getEndBehavior());

    // After the reset the ramp reads its frame-0 value; setSceneFrame(5) then gives 5 × 2 = 10.
    handler.forceResetTime();
    EXPECT_EQ(0.0f, handler.getChannelValue(0));
    handler.setSceneFrame(5.0f);
    EXPECT_FLOAT_EQ(10.0f, handler.getChannelValue(0));
}
