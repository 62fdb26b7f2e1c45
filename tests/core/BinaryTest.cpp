// Tests of Binary: chunk streams counted byte by byte, typed cursors and the empty stream.
#include <gtest/gtest.h>

#include "core/FileTools.h"

#include <cstring>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "core/Binary.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/StringLinkedList.h"

// Copies the whole stream out as bytes so that two streams, or a stream and a literal, compare
// with EXPECT_EQ.
static std::vector<unsigned char> bytesOf(const Binary& b) {
    return std::vector<unsigned char>(b.getData(), b.getData() + b.getSize());
}

// A Binary whose stream is exactly the given bytes, loaded through a file.
static void loadBytes(Binary& b, const TempFolder& folder, const std::vector<unsigned char>& bytes) {
    // ASSERT inside a void helper returns only from the helper; gtest still marks the calling test
    // as failed.
    ASSERT_TRUE(folder.write("stream.bin", std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(FileTools::Result::DONE, b.readFile(String(folder.file("stream.bin").c_str())));
}

// Each chunk is a type byte (1 for int, 0 for float), a four-byte little-endian length of 4, and
// then the little-endian payload. That makes 9 bytes per value and 27 for three. Indexes count
// only chunks of the asked type, so getInt(1) is -2 and getFloat(1) is past the single float.
TEST(Binary, twentySevenByteStreamOfTwoIntsAndAFloat) {
    Binary b;
    b.addInt(7);
    b.addFloat(1.5f);
    b.addInt(-2);
    const std::vector<unsigned char> expected = {
        0x01, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // int 7
        0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, // float 1.5
        0x01, 0x04, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, // int -2
    };
    EXPECT_EQ(expected, bytesOf(b));
    EXPECT_EQ(7, b.getInt(0));
    EXPECT_EQ(-2, b.getInt(1));
    EXPECT_EQ(0, b.getInt(2));
    EXPECT_EQ(0, b.getInt(-1));
    EXPECT_EQ(1.5f, b.getFloat(0));
    EXPECT_EQ(0.0f, b.getFloat(1));
}

// Text chunks have type 2 and store the NUL, so "ab" has length 3; raw chunks have type 3 and no
// NUL. The empty String and the null buffer add nothing, so index 1 finds no chunk of either kind,
// and getCharBuffer sets the length to 0.
TEST(Binary, textAndRawChunks) {
    Binary b;
    b.addString(String("ab"));
    b.addString(String()); // no text: nothing appended
    b.addCharBuffer("xyz", 3);
    b.addCharBuffer(nullptr, 3);
    const std::vector<unsigned char> expected = {
        0x02, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x03, 0x03, 0x00, 0x00, 0x00, 'x', 'y', 'z',
    };
    EXPECT_EQ(expected, bytesOf(b));
    EXPECT_STREQ("ab", b.getString(0).getBuffer());
    EXPECT_EQ(nullptr, b.getString(1).getBuffer());
    int length = -1;
    char* raw = b.getCharBuffer(0, &length);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, memcmp(raw, "xyz", 3));
    EXPECT_EQ(nullptr, b.getCharBuffer(1, &length));
    EXPECT_EQ(0, length);
}

// Int, float and text each have their own cursor, reset here before use. Reading leaves a cursor
// in place. Once a cursor steps past the last chunk of its type, it reads the neutral value, and
// still does after another step.
TEST(Binary, cursorsSkipChunksOfOtherTypes) {
    Binary b;
    b.addInt(7);
    b.addString(String("name"));
    b.addFloat(1.5f);
    b.addInt(-2);
    b.addFloat(-0.25f);
    b.addString(String("other"));
    b.resetInternIndexForInt();
    b.resetInternIndexForFloat();
    b.resetInternIndexForString();
    EXPECT_EQ(7, b.getInt());
    EXPECT_EQ(7, b.getInt()); // reading does not move
    b.internIndexForwardForInt();
    EXPECT_EQ(-2, b.getInt());
    b.internIndexForwardForInt();
    EXPECT_EQ(0, b.getInt());
    b.internIndexForwardForInt();
    EXPECT_EQ(0, b.getInt());
    EXPECT_EQ(1.5f, b.getFloat());
    b.internIndexForwardForFloat();
    EXPECT_EQ(-0.25f, b.getFloat());
    b.internIndexForwardForFloat();
    EXPECT_EQ(0.0f, b.getFloat());
    EXPECT_STREQ("name", b.getString().getBuffer());
    b.internIndexForwardForString();
    EXPECT_STREQ("other", b.getString().getBuffer());
    b.internIndexForwardForString();
    EXPECT_EQ(nullptr, b.getString().getBuffer());
}

// Without chunks, every typed read gives 0, 0.0f or a String with no buffer, and getData shows no
// bytes are held at all.
TEST(Binary, emptyStreamReadsNeutralValues) {
    Binary b;
    b.resetInternIndexForInt();
    b.resetInternIndexForString();
    EXPECT_EQ(0, b.getInt());
    EXPECT_EQ(0, b.getInt(0));
    EXPECT_EQ(0.0f, b.getFloat(0));
    EXPECT_EQ(nullptr, b.getString().getBuffer());
    int length = 5;
    EXPECT_EQ(nullptr, b.getCharBuffer(0, &length));
    EXPECT_EQ(nullptr, b.getData());
}

// The bytes written and read back must be equal, including the raw chunk that starts with a zero
// byte. Writing a stream with no bytes returns CANNOT_OPEN, and reading the target then gives
// empty text.
TEST(Binary, writeThenReadGivesTheSameValues) {
    TempFolder folder;
    String path(folder.file("cache.bin").c_str());
    Binary written;
    written.addInt(123456789);
    written.addFloat(-3.75f);
    written.addString(String("data/texture.rgb"));
    written.addCharBuffer("\x00\x01\x02", 3);
    EXPECT_EQ(FileTools::Result::DONE, written.writeToFile(path));
    Binary read;
    EXPECT_EQ(FileTools::Result::DONE, read.readFile(path));
    EXPECT_EQ(bytesOf(written), bytesOf(read));
    read.resetInternIndexForInt();
    read.resetInternIndexForFloat();
    read.resetInternIndexForString();
    EXPECT_EQ(123456789, read.getInt());
    EXPECT_EQ(-3.75f, read.getFloat());
    EXPECT_STREQ("data/texture.rgb", read.getString().getBuffer());
    Binary empty;
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, empty.writeToFile(String(folder.file("empty.bin").c_str())));
    EXPECT_EQ("", folder.read("empty.bin"));
}

// The failed load also drops the int added before it, leaving size 0.
TEST(Binary, missingFileLeavesTheStreamEmpty) {
    TempFolder folder;
    Binary b;
    b.addInt(1);
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, b.readFile(String(folder.file("missing.bin").c_str())));
    EXPECT_EQ(0, b.getSize());
    EXPECT_EQ(0, b.getInt(0));
}

// Streams with a broken chunk: the chunks before it stay readable, the broken
// one and everything after it read as missing.
struct BrokenCase {
    // Bytes appended after a well-formed int 5 chunk.
    std::vector<unsigned char> tail;
    // Label shown by SCOPED_TRACE when a case fails.
    const char* why;
};

// Lengths are little-endian, so FF FF FF FF is -1, 00 00 00 80 is INT_MIN and FF FF FF 7F is
// INT_MAX. The last case is a raw chunk of length -16 (F0 FF FF FF), followed by a good int chunk
// that must never be reached.
TEST(Binary, malformedChunkEndsTheStream) {
    static const BrokenCase cases[] = {
        {{0x01, 0x04, 0x00, 0x00, 0x00, 0x09, 0x00}, "payload cut short"},
        {{0x01, 0x04, 0x00}, "header cut short"},
        {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x09, 0x00, 0x00, 0x00}, "negative length -1"},
        {{0x01, 0x00, 0x00, 0x00, 0x80, 0x09, 0x00, 0x00, 0x00}, "most negative length"},
        {{0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x09, 0x00, 0x00, 0x00}, "length near 2 GiB overflows 32-bit sums"},
        {{0x03, 0xF0, 0xFF, 0xFF, 0xFF, 0x01, 0x04, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00}, "raw chunk going back"},
    };
    TempFolder folder;
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<unsigned char> bytes = {0x01, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}; // int 5
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        Binary b;
        loadBytes(b, folder, bytes);
        // Only the chunk before the break is visible, whether reached by index or by cursor. No
        // float, raw or text chunk is found in any case.
        EXPECT_EQ(5, b.getInt(0));
        EXPECT_EQ(0, b.getInt(1));
        EXPECT_EQ(0.0f, b.getFloat(0));
        int length = 0;
        EXPECT_EQ(nullptr, b.getCharBuffer(0, &length));
        b.resetInternIndexForInt();
        EXPECT_EQ(5, b.getInt());
        b.internIndexForwardForInt();
        EXPECT_EQ(0, b.getInt());
        b.internIndexForwardForInt();
        EXPECT_EQ(0, b.getInt());
        b.resetInternIndexForString();
        EXPECT_EQ(nullptr, b.getString().getBuffer());
    }
}

// The text chunk declares 3 bytes and has no NUL. Its text must end at the chunk's end. The int
// chunk after it holds 'x' 'y' 'z' 'w', which read little-endian is 0x777A7978.
TEST(Binary, textWithoutNulStopsAtItsChunkEnd) {
    TempFolder folder;
    Binary b;
    // "abc" without its NUL, followed by an int chunk whose bytes must not leak into the text.
    loadBytes(b, folder,
              {0x02, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x01, 0x04, 0x00, 0x00, 0x00, 'x', 'y', 'z', 'w'});
    String text = b.getString(0);
    EXPECT_STREQ("abc", text.getBuffer());
    EXPECT_EQ(3, text.getLength());
    EXPECT_EQ(0x777A7978, b.getInt(0));
}

// An int chunk whose length is 2 reads as 0 but still takes index 0, so the real int 8 is index 1.
// The walk reaches it by skipping exactly 2 payload bytes.
TEST(Binary, shortIntChunkReadsZero) {
    TempFolder folder;
    Binary b;
    loadBytes(b, folder, {0x01, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x08, 0, 0, 0});
    EXPECT_EQ(0, b.getInt(0));
    EXPECT_EQ(8, b.getInt(1));
}

// The raw chunk takes 5+1 = 6 bytes, so the int payload starts at 6+5 = 11, which is not a
// multiple of 4. Reads at that offset must not depend on alignment.
TEST(Binary, misalignedPayloadsReadCorrectly) {
    Binary b;
    b.addCharBuffer("q", 1); // shifts the next payload to offset 11
    b.addInt(-123456);
    b.addFloat(6.5f);
    EXPECT_EQ(-123456, b.getInt(0));
    EXPECT_EQ(6.5f, b.getFloat(0));
}

// 20000 int chunks of 9 bytes each give 180000 bytes. The cursor must return every value in order
// and then 0 past the end.
TEST(Binary, longStreamKeepsEveryValue) {
    Binary b;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        b.addInt(i * 3);
    }
    EXPECT_EQ(9 * n, b.getSize());
    b.resetInternIndexForInt();
    for (int i = 0; i < n; i++) {
        ASSERT_EQ(i * 3, b.getInt());
        b.internIndexForwardForInt();
    }
    EXPECT_EQ(0, b.getInt());
    EXPECT_EQ(3 * (n - 1), b.getInt(n - 1));
}

// Chunk headers are never trusted: a length running past the stream, or a
// negative one, ends the walk; what came before stays readable.
TEST(Binary, chunkWalkStopsAtBrokenChunk) {
    struct Case {
        std::string bytes;
        // Expected numbers of int, float and text chunks the walk finds.
        int ints, floats, texts;
        const char* why;
    };
    // The same encodings as in the streams above: int 7, float 1.5 and "ab" with its NUL.
    const std::string intSeven("\x01\x04\x00\x00\x00\x07\x00\x00\x00", 9);
    const std::string floatOneAndHalf("\x00\x04\x00\x00\x00\x00\x00\xC0\x3F", 9);
    const std::string textAb("\x02\x03\x00\x00\x00"
                             "ab\0",
                             8);
    // 00 00 00 7F is 0x7F000000, positive but far past the stream. In the 2-byte case both int
    // chunks count, and the short one reads 0.
    const Case kCases[] = {
        {intSeven + floatOneAndHalf + textAb + intSeven, 2, 1, 1, "well formed"},
        {intSeven + std::string("\x01\x04\x00\x00", 4), 1, 0, 0, "header cut short"},
        {intSeven + std::string("\x01\xFF\xFF\xFF\xFF\x01\x02\x03\x04", 9) + intSeven, 1, 0, 0, "negative length"},
        {intSeven + std::string("\x01\x00\x00\x00\x7F\x01", 6), 1, 0, 0, "huge length"},
        {std::string("\x01\x02\x00\x00\x00\x05\x06", 7) + intSeven, 2, 0, 0, "int of 2 bytes reads as 0"},
        {std::string(), 0, 0, 0, "empty stream"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        TempFolder folder;
        Binary stream;
        if (!c.bytes.empty())
            loadBytes(stream, folder, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        // One slot per chunk type, indexed by the Binary type constants.
        int counts[4];
        stream.countChunks(counts);
        EXPECT_EQ(counts[Binary::INT_CHUNK], c.ints);
        EXPECT_EQ(counts[Binary::FLOAT_CHUNK], c.floats);
        EXPECT_EQ(counts[Binary::TEXT_CHUNK], c.texts);
        IntArrayList* ints = nullptr;
        FloatArrayList* floats = nullptr;
        StringLinkedList* texts = nullptr;
        // splitChunks gives back new lists even for an empty stream. The test dereferences them
        // without a null check and deletes them at the end of each case.
        stream.splitChunks(&ints, &floats, &texts);
        EXPECT_EQ(ints->size, c.ints);
        EXPECT_EQ(floats->size, c.floats);
        EXPECT_EQ(texts->getSize(), c.texts);
        if (c.ints > 0) {
            EXPECT_EQ(ints->getInt(c.ints - 1), 7);
        }
        if (c.floats > 0) {
            EXPECT_EQ(floats->getFloat(0), 1.5f);
        }
        if (c.texts > 0) {
            EXPECT_EQ(texts->getString(0), String("ab"));
        }
        // Only the "int of 2 bytes" case has two ints and no float; its first int is the short
        // chunk.
        if (c.ints == 2 && c.floats == 0) {
            EXPECT_EQ(ints->getInt(0), 0);
        }
        delete ints;
        delete floats;
        delete texts;
    }
}
