// Tests of BinaryInput: both byte orders, peeks, and reads past the end that fail without moving.
#include <gtest/gtest.h>

#include "core/FileTools.h"

#include <string>

#include "TestFolders.h"
#include "core/BinaryInput.h"

// Turns a brace list of bytes into the pointer and length that setBuffer takes.
static void setBytes(BinaryInput& in, std::initializer_list<unsigned char> bytes) {
    std::basic_string<unsigned char> copy(bytes);
    in.setBuffer(copy.data(), static_cast<int>(copy.size()));
}

// Big-endian, FF FE is 0xFFFE, read as the short -2; little-endian, the same bytes give 0xFEFF, or
// -257. The second read finds no bytes left, so it returns 0 and clears the status.
TEST(BinaryInput, shortInBothByteOrders) {
    BinaryInput in;
    setBytes(in, {0xFF, 0xFE});
    in.setBigEndian(true);
    EXPECT_EQ(-2, in.getShort());
    EXPECT_TRUE(in.getBinaryStatus());
    EXPECT_EQ(0, in.getShort());
    EXPECT_FALSE(in.getBinaryStatus());
    in.setInternBufferPosition(0);
    in.setBigEndian(false);
    EXPECT_EQ(-257, in.getShort());
}

// 3F C0 00 00 is the big-endian IEEE 754 float 1.5. peekShort reads 0x3FC0 without moving the
// position or counting. The counter reaches 4+4+1 = 9, and 0x80 read as a signed char is -128.
// Reading again from offset 4 in little-endian order reverses 12 34 56 78.
TEST(BinaryInput, intFloatCharAndPeek) {
    BinaryInput in;
    setBytes(in, {0x3F, 0xC0, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x80, 0x00, 0x01});
    in.setBigEndian(true);
    EXPECT_EQ(0x3FC0, in.peekShort());
    EXPECT_EQ(0, in.getCharCounter());
    EXPECT_EQ(1.5f, in.getFloat());
    EXPECT_EQ(0x12345678, in.getInt());
    EXPECT_EQ(-128, in.getChar());
    EXPECT_EQ(9, in.getCharCounter());
    in.resetCharCounter();
    EXPECT_EQ(0, in.getChar());
    EXPECT_EQ(1, in.getCharCounter());
    in.setBigEndian(false);
    in.setInternBufferPosition(4);
    EXPECT_EQ(0x78563412, in.getInt());
}

// The default order is little-endian, as 0x0201 shows. With three bytes, each failed four-byte
// read and each failed getWord leaves the position at 0. So getShort still reads 01 02 and getChar
// reads 3. The last getChar finds nothing and fails.
TEST(BinaryInput, readsPastTheEndFailWithoutMoving) {
    BinaryInput in;
    setBytes(in, {0x01, 0x02, 0x03});
    EXPECT_EQ(0, in.getInt());
    EXPECT_FALSE(in.getBinaryStatus());
    EXPECT_EQ(0.0f, in.getFloat());
    EXPECT_EQ(0, in.getInternBufferPosition());
    EXPECT_EQ(nullptr, in.getWord(4));
    EXPECT_EQ(nullptr, in.getWord(-1));
    EXPECT_EQ(nullptr, in.getWord()); // no NUL before the end
    EXPECT_EQ(0, in.getInternBufferPosition());
    EXPECT_EQ(0x0201, in.getShort());
    EXPECT_EQ(3, in.getChar());
    EXPECT_EQ(0, in.getChar());
    EXPECT_FALSE(in.getBinaryStatus());
}

// Steps of zero, steps below zero and steps past the end are refused. A jump of exactly 4 lands on
// the end and succeeds, after which even a step of 1 fails and the position stays 4.
TEST(BinaryInput, jumpForwardStaysInside) {
    BinaryInput in;
    setBytes(in, {1, 2, 3, 4});
    EXPECT_FALSE(in.jumpForward(0));
    EXPECT_FALSE(in.jumpForward(-2));
    EXPECT_FALSE(in.jumpForward(5));
    EXPECT_EQ(0, in.getInternBufferPosition());
    EXPECT_TRUE(in.jumpForward(4));
    EXPECT_TRUE(in.getBinaryStatus());
    EXPECT_FALSE(in.jumpForward(1));
    EXPECT_EQ(4, in.getInternBufferPosition());
}

// With three bytes, 3 is the end position and is accepted. The two refused calls leave the
// position at 3.
TEST(BinaryInput, setPositionAcceptsTheEndButNotBeyond) {
    BinaryInput in;
    setBytes(in, {1, 2, 3});
    EXPECT_TRUE(in.setInternBufferPosition(3));
    EXPECT_FALSE(in.setInternBufferPosition(4));
    EXPECT_FALSE(in.setInternBufferPosition(-1));
    EXPECT_EQ(3, in.getInternBufferPosition());
}

// getWord(4) takes exactly four bytes and needs no terminator. getWord() stops at the NUL and
// moves past it, to 7. The final 'z' has no NUL after it, so that read fails without moving.
TEST(BinaryInput, wordsAreNulTerminatedOrCounted) {
    BinaryInput in;
    setBytes(in, {'F', 'O', 'R', 'M', 'a', 'b', 0, 'z'});
    EXPECT_STREQ("FORM", in.getWord(4));
    EXPECT_STREQ("ab", in.getWord());
    EXPECT_EQ(7, in.getInternBufferPosition());
    EXPECT_EQ(nullptr, in.getWord());
    EXPECT_EQ(7, in.getInternBufferPosition());
}

// Big-endian, 01 DA is 0x01DA, or 474. A failed load empties the buffer, so the following read
// fails and returns 0.
TEST(BinaryInput, readFileLoadsAndReportsTheStatus) {
    TempFolder folder;
    ASSERT_TRUE(folder.write("image.rgb", std::string("\x01\xDA", 2)));
    BinaryInput in;
    EXPECT_EQ(FileTools::Result::DONE, in.readFile(folder.file("image.rgb").c_str()));
    EXPECT_EQ(FileTools::Result::DONE, in.getFileStatus());
    EXPECT_TRUE(in.getScanBinaryStatus());
    EXPECT_EQ(2, in.getInternBufferSize());
    in.setBigEndian(true);
    EXPECT_EQ(474, in.getShort());
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, in.readFile(String(folder.file("missing.rgb").c_str())));
    EXPECT_EQ(0, in.getInternBufferSize());
    EXPECT_EQ(0, in.getShort());
    EXPECT_FALSE(in.getBinaryStatus());
}
