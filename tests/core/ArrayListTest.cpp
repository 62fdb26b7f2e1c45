// Tests of the array lists: reads and writes outside the array, the cursor, adding, removing and cloning.
#include <gtest/gtest.h>

#include <climits>

#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"

// setInt takes the value before the index. On a list of three, index 3 is one past the end and -1
// is before the start, so both writes change nothing and both reads give 0.
TEST(IntArrayList, readsZeroAndIgnoresWritesOutsideTheArray) {
    IntArrayList a(3);
    EXPECT_EQ(3, a.getSize());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(0, a.getInt(i));
    }
    a.setInt(7, 3);
    a.setInt(7, -1);
    EXPECT_EQ(0, a.getInt(3));
    EXPECT_EQ(0, a.getInt(-1));
    a.setInt(7, 2); // value first, index second
    EXPECT_EQ(7, a.getInt(2));
}

// Zero, -1 and INT_MIN must each give size 0 and no buffer. The clearBuffer and setInt calls only
// check that a list without a buffer takes them.
TEST(IntArrayList, nonPositiveCountGivesAnEmptyArray) {
    for (int n : {0, -1, INT_MIN}) {
        SCOPED_TRACE(n);
        IntArrayList a(n);
        EXPECT_EQ(0, a.getSize());
        EXPECT_EQ(nullptr, a.getBuffer());
        EXPECT_EQ(0, a.getInt(0));
        a.clearBuffer(5);
        a.setInt(1, 0);
    }
}

// getInt and setInt without an index act at the cursor. With two elements the cursor stops at
// index 1, so a second step forward leaves it there and setInt(5) writes the last element.
TEST(IntArrayList, cursorNeverPassesTheLastIndex) {
    IntArrayList a(2);
    a.setInt(4, 0);
    a.setInt(9, 1);
    EXPECT_EQ(0, a.getInternIndex());
    EXPECT_EQ(4, a.getInt());
    a.internIndexForward();
    EXPECT_EQ(1, a.getInternIndex());
    a.internIndexForward();
    EXPECT_EQ(1, a.getInternIndex());
    a.setInt(5);
    EXPECT_EQ(5, a.getInt(1));
    a.resetInternIndex();
    EXPECT_EQ(0, a.getInternIndex());
}

// After removing index 0, the list holds 1 and 2, and index 5 is outside it, so the size stays 2.
// The clone must hold its own values: clearBuffer(-4) on the original leaves copy->getInt(1) at 2.
TEST(IntArrayList, addLastRemoveCloneAndClear) {
    IntArrayList a;
    a.addLast(3);
    a.addLast(1);
    a.addLast(2);
    EXPECT_EQ(3, a.getSize());
    a.removeInt(0);
    a.removeInt(5);
    ASSERT_EQ(2, a.getSize());
    EXPECT_EQ(1, a.getInt(0));
    EXPECT_EQ(2, a.getInt(1));
    IntArrayList* copy = a.clone();
    a.clearBuffer(-4);
    EXPECT_EQ(-4, a.getInt(1));
    ASSERT_EQ(2, copy->getSize());
    EXPECT_EQ(2, copy->getInt(1));
    delete copy;
}

// On a list of size 1, index 1 is outside, so setFloat there writes nothing. For b, index 3 is
// never set and stays 0; removing index 0 leaves -1, 2, 0, so the clone reads 0 at index 2.
TEST(FloatArrayList, neutralValuesAndGrowthFromEmpty) {
    FloatArrayList a;
    EXPECT_EQ(0.0f, a.getFloat(0));
    a.addLast(2.5f);
    ASSERT_EQ(1, a.getSize());
    EXPECT_EQ(2.5f, a.getFloat(0));
    a.setFloat(1.0f, 1);
    EXPECT_EQ(0.0f, a.getFloat(1));
    FloatArrayList b(4);
    b.setFloat(3.0f, 0);
    b.setFloat(-1.0f, 1);
    b.setFloat(2.0f, 2);
    b.removeFloat(0);
    EXPECT_EQ(3, b.getSize());
    FloatArrayList* copy = b.clone();
    EXPECT_EQ(-1.0f, copy->getFloat(0));
    EXPECT_EQ(0.0f, copy->getFloat(2));
    delete copy;
}
