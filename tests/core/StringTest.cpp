// Tests of String: the two empty forms, copies that never share and self-assignment.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/String.h"

// A default String and one made from nullptr have no buffer. "" has a buffer holding only the
// terminator. Both forms have length 0 yet compare unequal.
TEST(String, emptyFormsStayDistinct) {
    String none;
    String fromNull(static_cast<const char*>(nullptr));
    String empty("");
    String alsoEmpty("");
    EXPECT_EQ(nullptr, none.getBuffer());
    EXPECT_EQ(nullptr, fromNull.getBuffer());
    ASSERT_NE(nullptr, empty.getBuffer());
    EXPECT_EQ(0, empty.getBuffer()[0]);
    EXPECT_EQ(0, none.getLength());
    EXPECT_EQ(0, empty.getLength());
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(none != empty);
    EXPECT_TRUE(empty == alsoEmpty);
    EXPECT_TRUE(none == fromNull);
}

TEST(String, copiesNeverShareTheBuffer) {
    String original("scene");
    String copy(original);
    String assigned;
    assigned = original;
    EXPECT_NE(original.getBuffer(), copy.getBuffer());
    EXPECT_NE(original.getBuffer(), assigned.getBuffer());
    EXPECT_STREQ("scene", copy.getBuffer());
    EXPECT_STREQ("scene", assigned.getBuffer());
    copy.getBuffer()[0] = 'S';
    EXPECT_STREQ("scene", original.getBuffer());
}

// A copy keeps the form of its source: empty text stays empty text and no text stays no text.
TEST(String, copyOfEmptyTextIsEmptyTextAndCopyOfNoTextIsNoText) {
    String empty("");
    String none;
    String emptyCopy(empty);
    String noneCopy(none);
    EXPECT_TRUE(emptyCopy == empty);
    EXPECT_EQ(nullptr, noneCopy.getBuffer());
}

TEST(String, assignmentToItselfKeepsTheText) {
    String s("camera");
    String& alias = s;
    // Assigning a string to itself, by copy or by move, must not release the text before reading
    // it.
    s = alias;
    EXPECT_STREQ("camera", s.getBuffer());
    EXPECT_EQ(6, s.getLength());
    s = std::move(alias);
    EXPECT_STREQ("camera", s.getBuffer());
}

TEST(String, movedFromStringHasNoText) {
    String s("light");
    // Moving leaves the source with no buffer and a length of 0.
    String taken(std::move(s));
    EXPECT_STREQ("light", taken.getBuffer());
    EXPECT_EQ(nullptr, s.getBuffer()); // NOLINT: reading the moved-from state on purpose
    EXPECT_EQ(0, s.getLength());
}

TEST(String, joinsWithBothEmptyForms) {
    String abc("abc");
    String none;
    String empty("");
    // Joining with no text gives the other operand, and joining two of them stays no text.
    EXPECT_STREQ("abc", (abc + none).getBuffer());
    EXPECT_STREQ("abc", (none + abc).getBuffer());
    EXPECT_EQ(3, (none + abc).getLength());
    EXPECT_EQ(nullptr, (none + none).getBuffer());
    String joined = abc + empty;
    EXPECT_STREQ("abc", joined.getBuffer());
    String both = abc + String("/def");
    EXPECT_STREQ("abc/def", both.getBuffer());
    EXPECT_EQ(7, both.getLength());
    // A plain char pointer may stand on either side of +.
    EXPECT_STREQ("data/abc", ("data/" + abc).getBuffer());
    EXPECT_STREQ("abc.lws", (abc + ".lws").getBuffer());
    EXPECT_STREQ("abc", abc.getBuffer()); // operands are unchanged
}

// A plain text joins like a String of it: null counts as no text, "" as the empty text.
TEST(String, joinsPlainTextsLikeStrings) {
    const char* noText = nullptr;
    String none;
    String abc("abc");
    EXPECT_STREQ("x", (none + "x").getBuffer());
    // Joining no text with "" gives the empty text, not no text.
    EXPECT_STREQ("", (none + "").getBuffer());
    EXPECT_EQ(nullptr, (none + noText).getBuffer());
    EXPECT_STREQ("abc", (abc + noText).getBuffer());
    EXPECT_EQ(5, (abc + "de").getLength());
    String grown;
    // Appending null leaves no text; appending "" then turns it into the empty text.
    grown += noText;
    EXPECT_EQ(nullptr, grown.getBuffer());
    grown += "";
    EXPECT_STREQ("", grown.getBuffer());
    grown += "ab";
    grown += "c";
    EXPECT_STREQ("abc", grown.getBuffer());
    EXPECT_EQ(3, grown.getLength());
}

TEST(String, joinMakesOneTextOfThePieces) {
    EXPECT_STREQ("data/object/vertex/ship.vertex",
                 String::join({"data/object", "/vertex/", "ship", ".vertex"}).getBuffer());
    // join skips null pieces. A null piece together with "" gives the empty text. In the last case
    // the pieces have 12 and 6 characters, for a total of 18.
    EXPECT_STREQ("/bin/.bin", String::join({nullptr, "/bin/", nullptr, ".bin"}).getBuffer());
    const String nothing = String::join({nullptr, ""});
    ASSERT_NE(nullptr, nothing.getBuffer());
    EXPECT_EQ(0, nothing.getLength());
    EXPECT_EQ(18, String::join({"data/object/", "m1.lwo"}).getLength());
}

TEST(String, appendsNumbers) {
    String count;
    count += -42;
    EXPECT_STREQ("-42", count.getBuffer());
    String frame("frame ");
    frame += 7;
    frame += "\n";
    EXPECT_STREQ("frame 7\n", frame.getBuffer());
    EXPECT_EQ(8, frame.getLength());
    // Appending a string to itself doubles it, from 8 characters to 16.
    frame += frame;
    EXPECT_STREQ("frame 7\nframe 7\n", frame.getBuffer());
}

TEST(String, numberConstructors) {
    EXPECT_STREQ("0", String(0).getBuffer());
    EXPECT_STREQ("-2147483648", String(INT_MIN).getBuffer());
    EXPECT_EQ(11, String(INT_MIN).getLength());
    // A float is written with six decimals, as printf's %f writes it.
    EXPECT_STREQ("1.500000", String(1.5f).getBuffer());
    String f;
    f += 2.25f;
    EXPECT_STREQ("2.250000", f.getBuffer());
}

TEST(String, setStringCopiesExactlyLenCharacters) {
    String s("old");
    // Exactly five characters are copied from "scene/intro". A null source gives no text whatever
    // the length, and a length of 0 gives the empty text.
    s.setString("scene/intro", 5);
    EXPECT_STREQ("scene", s.getBuffer());
    EXPECT_EQ(5, s.getLength());
    s.setString(nullptr, 3);
    EXPECT_EQ(nullptr, s.getBuffer());
    EXPECT_EQ(0, s.getLength());
    s.setString("abc", 0);
    ASSERT_NE(nullptr, s.getBuffer());
    EXPECT_EQ(0, s.getLength());
}

TEST(String, setStringFromItsOwnBufferIsSafe) {
    String s("data/Scene/intro.lws");
    // The source lies inside the string's own buffer. Offset 5 skips "data/", so the five
    // characters are "Scene".
    s.setString(s.getBuffer() + 5, 5);
    EXPECT_STREQ("Scene", s.getBuffer());
}

TEST(String, setStringStopsAtTheTerminatorOfAShortText) {
    String s;
    // The requested length is 10, but copying stops at the terminator of "ab", so the length is 2.
    s.setString("ab", 10);
    EXPECT_STREQ("ab", s.getBuffer());
    EXPECT_EQ(2, s.getLength());
}

TEST(String, equalityComparesLengthAndCharacters) {
    // Equality checks the length as well as the characters, so "ab" differs from "abc", and it is
    // case-sensitive.
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("abd"));
    EXPECT_FALSE(String("abc") == String("ab"));
    EXPECT_FALSE(String("Abc") == String("abc"));
}
