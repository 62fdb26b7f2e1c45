// Tests of StringTools: sizes and lengths, copies, comparisons and cuts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/String.h"
#include "core/StringTools.h"

// A malloc'd copy of text, for the operations that free their argument.
static char* heapText(const char* text) {
    char* copy = static_cast<char*>(malloc(strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

// sizeOfString counts the terminating null, so "" gives 1 and "abc" gives 4, while the
// WithOutEndNull forms count only the characters; a null pointer gives 0 for both.
TEST(StringTools, sizesCountTheTerminatorOrNot) {
    EXPECT_EQ(0, StringTools::sizeOfString(nullptr));
    EXPECT_EQ(1, StringTools::sizeOfString(""));
    EXPECT_EQ(4, StringTools::sizeOfString("abc"));
    EXPECT_EQ(0, StringTools::sizeOfStringWithOutEndNull(nullptr));
    EXPECT_EQ(0, StringTools::sizeOfStringWithOutEndNull(""));
    EXPECT_EQ(3, StringTools::sizeOfStringWithOutEndNULL("abc"));
}

TEST(StringTools, copyStringWritesTheTerminator) {
    char dst[8];
    // Filling the buffer with 'x' first means a passing EXPECT_STREQ proves that copyString wrote
    // its own terminator and did not find a zero already there.
    memset(dst, 'x', sizeof(dst));
    EXPECT_EQ(3, StringTools::copyString("abc", dst));
    EXPECT_STREQ("abc", dst);
    // A null source copies nothing and returns 0, yet still leaves an empty, terminated string in
    // dst.
    EXPECT_EQ(0, StringTools::copyString(nullptr, dst));
    EXPECT_STREQ("", dst);
    memset(dst, 'x', sizeof(dst));
    // The length form copies only the first two characters and terminates right after them.
    StringTools::copyString("abcdef", 2, dst);
    EXPECT_STREQ("ab", dst);
    // A negative length copies no characters but still terminates dst, so the earlier "ab" becomes
    // "".
    StringTools::copyString("abcdef", -1, dst);
    EXPECT_STREQ("", dst);
}

// One row of a table-driven check: two texts with the length passed for each, the expected result,
// and a label that SCOPED_TRACE adds to a failure.
struct CompareCase {
    const char* a;
    int aLen;
    const char* b;
    int bLen;
    bool equal;
    const char* why;
};

TEST(StringTools, compareStringWithLengths) {
    // The lengths decide, not the terminators: two nulls are equal, one null never equals a text,
    // differing lengths differ, and length zero compares no characters, so "x" and "y" match.
    static const CompareCase cases[] = {
        {nullptr, 0, nullptr, 0, true, "both null"},
        {nullptr, 0, "a", 1, false, "only a null"},
        {"a", 1, nullptr, 0, false, "only b null"},
        {"ab", 2, "abc", 3, false, "lengths differ"},
        {"x", 0, "y", 0, true, "zero length compares nothing"},
        {"abc", 3, "abc", 3, true, "same characters"},
        {"abc", 3, "abd", 3, false, "last character differs"},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.equal, StringTools::compareString(c.a, c.aLen, c.b, c.bLen));
    }
    // The cast picks the two-argument overload for a null second argument; there a null equals
    // only null, so "" differs from null, and a prefix differs from its longer text.
    EXPECT_TRUE(StringTools::compareString(nullptr, static_cast<const char*>(nullptr)));
    EXPECT_FALSE(StringTools::compareString("", static_cast<const char*>(nullptr)));
    EXPECT_FALSE(StringTools::compareString("ab", "abc"));
    EXPECT_TRUE(StringTools::compareString("", ""));
}

TEST(StringTools, checkFrontAndBack) {
    // Each text is given with its length; a text shorter than the prefix or suffix it is checked
    // against never matches, as "in" against "intro" and "ws" against ".lws" show.
    EXPECT_TRUE(StringTools::checkFront("intro.lws", 9, "intro", 5));
    EXPECT_FALSE(StringTools::checkFront("in", 2, "intro", 5));
    EXPECT_TRUE(StringTools::checkBack("intro.lws", 9, ".lws", 4));
    EXPECT_FALSE(StringTools::checkBack("intro.lwo", 9, ".lws", 4));
    EXPECT_FALSE(StringTools::checkBack("ws", 2, ".lws", 4));
}

TEST(StringTools, digitTextsCompareByValue) {
    // Digit strings compare as numbers: the longer text is the larger, and at equal length the
    // first differing digit decides, so "99" < "100" and "123" < "124"; equal or empty texts are
    // not smaller.
    static const CompareCase cases[] = {
        {"99", 2, "100", 3, true, "shorter is smaller"},
        {"100", 3, "99", 2, false, "longer is larger"},
        {"123", 3, "124", 3, true, "first differing digit decides"},
        {"124", 3, "123", 3, false, "first differing digit decides the other way"},
        {"123", 3, "123", 3, false, "equal is not smaller"},
        {"", 0, "", 0, false, "empty texts"},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.equal, StringTools::isStringValueSmaller(c.a, c.aLen, c.b, c.bLen));
        // Swapping the arguments turns each "a smaller than b" row into a "b larger than a" check
        // with the same expected result.
        EXPECT_EQ(c.equal, StringTools::isStringValueLarger(c.b, c.bLen, c.a, c.aLen));
    }
}

TEST(StringTools, backFindFindsTheLastOccurrence) {
    // The result is the index of the last match: in "a/b/c" the slashes sit at 1 and 3, so 3; a
    // match at the very start gives 0, and no match or a null text gives -1.
    EXPECT_EQ(3, StringTools::backFind("a/b/c", '/'));
    EXPECT_EQ(-1, StringTools::backFind("abc", '/'));
    EXPECT_EQ(-1, StringTools::backFind(nullptr, '/'));
    EXPECT_EQ(0, StringTools::backFind("/abc", '/'));
}

TEST(StringTools, addStringTwoStringJoinsByLength) {
    // Only the first three characters of "abcdef" are taken, followed by "xyz", into a new
    // malloc'd buffer that the test frees.
    char* joined = StringTools::addStringTwoString("abcdef", 3, "xyz", 3);
    EXPECT_STREQ("abcxyz", joined);
    free(joined);
}

TEST(StringTools, partAfterLastReturnsThePartAfterTheLastSeparator) {
    int len = -1;
    // From "data/Scene/intro" the part after the last '/' is "intro", five characters; its length
    // is written through len and the returned buffer is freed by the test.
    char* back = StringTools::partAfterLast(heapText("data/Scene/intro"), &len, '/');
    EXPECT_STREQ("intro", back);
    EXPECT_EQ(5, len);
    free(back);
    len = -1;
    // With no separator at all, or with nothing after the last one, the result is null and len is
    // set to 0.
    EXPECT_EQ(nullptr, StringTools::partAfterLast(heapText("intro"), &len, '/'));
    EXPECT_EQ(0, len);
    len = -1;
    EXPECT_EQ(nullptr, StringTools::partAfterLast(heapText("data/"), &len, '/'));
    EXPECT_EQ(0, len);
    len = 9;
    // A null text returns null without writing len, which keeps its 9.
    EXPECT_EQ(nullptr, StringTools::partAfterLast(nullptr, &len, '/'));
    EXPECT_EQ(9, len);
}

TEST(StringTools, partBeforeLastKeepsThePartBeforeTheLastSeparator) {
    int len = -1;
    // Only the last '.' counts, so "intro.scene.lws" keeps "intro.scene", 11 characters; a text
    // without any '.' gives null and len 0.
    char* front = StringTools::partBeforeLast(heapText("intro.scene.lws"), &len, '.');
    EXPECT_STREQ("intro.scene", front);
    EXPECT_EQ(11, len);
    free(front);
    len = -1;
    EXPECT_EQ(nullptr, StringTools::partBeforeLast(heapText("intro"), &len, '.'));
    EXPECT_EQ(0, len);
}

// The String forms must leave the String's own buffer alone (the array
// forms free their argument).
TEST(StringTools, stringCutsLeaveTheirArgumentIntact) {
    // The String overloads take and return String objects, and path must read the same after both
    // cuts.
    String path("data/Scene/intro.lws");
    String file = StringTools::partAfterLast(path, '/');
    String stem = StringTools::partBeforeLast(path, '.');
    EXPECT_STREQ("intro.lws", file.getBuffer());
    EXPECT_EQ(9, file.getLength());
    EXPECT_STREQ("data/Scene/intro", stem.getBuffer());
    EXPECT_STREQ("data/Scene/intro.lws", path.getBuffer());
    // As with the array forms, no separator or an empty tail gives a String with a null buffer,
    // and so does a default-constructed String.
    EXPECT_EQ(nullptr, StringTools::partAfterLast(String("intro"), '/').getBuffer());
    EXPECT_EQ(nullptr, StringTools::partAfterLast(String("data/"), '/').getBuffer());
    EXPECT_EQ(nullptr, StringTools::partBeforeLast(String("intro"), '.').getBuffer());
    EXPECT_EQ(nullptr, StringTools::partAfterLast(String(), '/').getBuffer());
    // A separator at index 0 differs from a missing one: the part before it is empty but
    // allocated, so the buffer is non-null with length 0.
    String leading = StringTools::partBeforeLast(String(".lws"), '.');
    ASSERT_NE(nullptr, leading.getBuffer());
    EXPECT_EQ(0, leading.getLength());
}
