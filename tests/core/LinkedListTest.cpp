// Tests of the linked lists: reads out of range, removal, cloning and clearing.
#include <gtest/gtest.h>

#include "core/FloatArrayList.h"
#include "core/FloatLinkedList.h"
#include "core/IntArrayList.h"
#include "core/IntLinkedList.h"
#include "core/StringLinkedList.h"

// Checks the chain both ways: next from first and previous from last.
template <class List, class Element> static void expectChainOf(const List& list, int count) {
    // Walks from first along next and from last along previous. Both walks must equal count, which
    // catches a stale link left by a removal. The end pointers are followed only when count is
    // positive.
    ASSERT_EQ(count, list.count);
    int forwards = 0;
    for (Element* e = list.count > 0 ? list.first : nullptr; e != nullptr; e = e->next) {
        forwards++;
    }
    int backwards = 0;
    for (Element* e = list.count > 0 ? list.last : nullptr; e != nullptr; e = e->previous) {
        backwards++;
    }
    EXPECT_EQ(count, forwards);
    EXPECT_EQ(count, backwards);
}

// Out-of-range reads give -1 here, unlike the 0 of the array lists. setInt at index 3 or -1 is
// ignored, so the last value stays 3.
TEST(IntLinkedList, outOfRangeReadsGiveMinusOne) {
    IntLinkedList list;
    list.addLast(1);
    list.addLast(2);
    list.addLast(3);
    EXPECT_EQ(2, list.getInt(1));
    EXPECT_EQ(-1, list.getInt(3));
    EXPECT_EQ(-1, list.getInt(-1));
    list.setInt(9, 3);
    list.setInt(9, -1);
    EXPECT_EQ(3, list.getInt(2));
}

// Removing index 2 of three succeeds. The next removeInt(2) is then out of range and returns
// false. After emptying, addFirst must set both first and last, leaving 4 at the front and 5 at
// the end.
TEST(IntLinkedList, removeRelinksTheNeighbours) {
    IntLinkedList list;
    for (int v : {1, 2, 3}) {
        list.addLast(v);
    }
    EXPECT_TRUE(list.removeInt(2));
    expectChainOf<IntLinkedList, IntElement>(list, 2);
    EXPECT_EQ(2, list.last->value);
    EXPECT_FALSE(list.removeInt(2));
    EXPECT_TRUE(list.removeInt(0));
    EXPECT_EQ(2, list.first->value);
    EXPECT_TRUE(list.removeInt(0));
    EXPECT_EQ(0, list.getSize());
    list.addFirst(5);
    list.addFirst(4);
    expectChainOf<IntLinkedList, IntElement>(list, 2);
    EXPECT_EQ(4, list.getInt(0));
    EXPECT_EQ(5, list.last->value);
}

// clone builds a new IntArrayList that the caller deletes. An empty list gives an array of size 0.
TEST(IntLinkedList, cloneCopiesTheValuesInOrder) {
    IntLinkedList list;
    list.addLast(1);
    list.addLast(2);
    IntArrayList* array = list.clone();
    ASSERT_EQ(2, array->getSize());
    EXPECT_EQ(1, array->getInt(0));
    EXPECT_EQ(2, array->getInt(1));
    delete array;
    IntLinkedList empty;
    IntArrayList* none = empty.clone();
    EXPECT_EQ(0, none->getSize());
    delete none;
}

// removeAllInts must reset first and last to null as well as count. Otherwise the addLast that
// follows would link to freed elements.
TEST(IntLinkedList, removeAllLeavesNothingDangling) {
    IntLinkedList list;
    list.addLast(1);
    list.addLast(2);
    list.removeAllInts();
    EXPECT_EQ(0, list.count);
    EXPECT_EQ(nullptr, list.first);
    EXPECT_EQ(nullptr, list.last);
    list.addLast(3);
    expectChainOf<IntLinkedList, IntElement>(list, 1);
    EXPECT_EQ(3, list.getInt(0));
}

// Past the end, reads give -1.0f. Unlike IntLinkedList, a negative index reads the first value,
// yet setFloat at -1 writes nothing, so index 0 stays 0.5f.
TEST(FloatLinkedList, outOfRangeReads) {
    FloatLinkedList empty;
    EXPECT_EQ(-1.0f, empty.getFloat(0));
    EXPECT_EQ(-1.0f, empty.getFloat(-1));
    FloatLinkedList list;
    list.addLast(0.5f);
    list.addLast(1.5f);
    EXPECT_EQ(1.5f, list.getFloat(1));
    EXPECT_EQ(-1.0f, list.getFloat(2));
    EXPECT_EQ(0.5f, list.getFloat(-3)); // a negative index reads the first value
    list.setFloat(9.0f, -1);
    EXPECT_EQ(0.5f, list.getFloat(0));
    FloatArrayList* array = list.clone();
    ASSERT_EQ(2, array->getSize());
    EXPECT_EQ(1.5f, array->getFloat(1));
    delete array;
    EXPECT_TRUE(list.removeFloat(0));
    EXPECT_EQ(1.5f, list.getFloat(0));
    expectChainOf<FloatLinkedList, FloatElement>(list, 1);
}

// The list keeps its own copy, so changing name after addLast leaves "first". Out-of-range reads
// return the text "0", and setString at index 7 is ignored.
TEST(StringLinkedList, ownsCopiesAndReadsZeroOutside) {
    StringLinkedList list;
    String name("first");
    list.addLast(name);
    list.addLast(String("second"));
    name = String("changed");
    EXPECT_STREQ("first", list.getString(0).getBuffer());
    EXPECT_STREQ("0", list.getString(5).getBuffer());
    EXPECT_STREQ("0", list.getString(-1).getBuffer());
    list.setString(String("x"), 7);
    list.setString(String("2nd"), 1);
    EXPECT_STREQ("2nd", list.getString(1).getBuffer());
    EXPECT_TRUE(list.removeString(0));
    expectChainOf<StringLinkedList, StringElement>(list, 1);
    list.removeAllStrings();
    EXPECT_EQ(nullptr, list.first);
    EXPECT_EQ(0, list.getSize());
}
