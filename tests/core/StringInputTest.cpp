// Tests of StringInput: separators, quoted words and the status after the last word.
#include <gtest/gtest.h>

#include "core/FileTools.h"

#include <string>

#include "TestFolders.h"
#include "core/StringInput.h"

// Loads text into a scanner through a file in folder.
static void load(StringInput& input, const TempFolder& folder, const std::string& text) {
    // An ASSERT inside a void helper only leaves the helper, and the calling test goes on.
    ASSERT_TRUE(folder.write("words.txt", text));
    ASSERT_EQ(FileTools::Result::DONE, input.readFile(String(folder.file("words.txt").c_str())));
}

TEST(StringInput, statusIsFalseRightAfterALastWordWithoutSeparator) {
    TempFolder folder;
    StringInput input;
    // CR LF separates the words. "outro" ends at the end of the buffer, so the status turns false
    // as soon as it is returned.
    load(input, folder, "intro\r\noutro");
    EXPECT_STREQ("intro", input.scanWord());
    EXPECT_TRUE(input.getScanWordStatus());
    EXPECT_STREQ("outro", input.scanWord());
    EXPECT_FALSE(input.getScanWordStatus());
    EXPECT_EQ(nullptr, input.scanWord());
}

TEST(StringInput, statusStaysTrueAfterALastWordWithSeparator) {
    TempFolder folder;
    StringInput input;
    // With a trailing newline the status stays true after the last word. Only the next scan, which
    // finds nothing, returns nullptr and clears it, so loops must check for null as well as the
    // status.
    load(input, folder, "intro\noutro\n");
    input.scanWord();
    EXPECT_STREQ("outro", input.scanWord());
    EXPECT_TRUE(input.getScanWordStatus());
    EXPECT_EQ(nullptr, input.scanWord());
    EXPECT_FALSE(input.getScanWordStatus());
}

TEST(StringInput, skipsRunsOfMixedSeparators) {
    TempFolder folder;
    StringInput input;
    // Spaces, tabs, CR and LF all separate words, and runs of them are skipped as one.
    load(input, folder, "\n\r\n  \t first \t\r\n\n second\t");
    EXPECT_STREQ("first", input.scanWord());
    EXPECT_STREQ("second", input.scanWord());
    EXPECT_EQ(nullptr, input.scanWord());
}

TEST(StringInput, quotedWordKeepsInnerBlanks) {
    TempFolder folder;
    StringInput input;
    // The quotes are removed from the returned word.
    load(input, folder, "LoadObject \"Objects/big ship.lwo\" next\n");
    EXPECT_STREQ("LoadObject", input.scanWord());
    EXPECT_STREQ("Objects/big ship.lwo", input.scanWord());
    EXPECT_STREQ("next", input.scanWord());
}

TEST(StringInput, emptyQuotesGiveNullButKeepScanning) {
    TempFolder folder;
    StringInput input;
    load(input, folder, "a \"\" b\n");
    EXPECT_STREQ("a", input.scanWord());
    // Empty quotes return nullptr just as the end does, but the status stays true. Only the status
    // tells a caller to keep scanning.
    EXPECT_EQ(nullptr, input.scanWord());
    EXPECT_TRUE(input.getScanWordStatus());
    EXPECT_STREQ("b", input.scanWord());
}

TEST(StringInput, unterminatedQuoteRunsToTheEnd) {
    TempFolder folder;
    StringInput input;
    // With no closing quote, the word runs to the end of the text and the status turns false.
    load(input, folder, "a \"open word");
    input.scanWord();
    EXPECT_STREQ("open word", input.scanWord());
    EXPECT_FALSE(input.getScanWordStatus());
}

TEST(StringInput, quoteModeOffTreatsQuotesAsCharacters) {
    TempFolder folder;
    StringInput input;
    // The mode is set before loading and still applies to the text read afterwards.
    input.setQuoteMode(false);
    load(input, folder, "\"a b\"\n");
    EXPECT_STREQ("\"a", input.scanWord());
    EXPECT_STREQ("b\"", input.scanWord());
}

TEST(StringInput, rowsAreCountedOnCarriageReturnsOnly) {
    TempFolder folder;
    StringInput input;
    // Three CRs after "one" make "four" row 4. "four" begins at offset 6: "one" fills offsets 0 to
    // 2 and the CRs fill 3 to 5.
    load(input, folder, "one\r\r\rfour\n");
    EXPECT_EQ(1, input.getRowNumber());
    input.scanWord();
    EXPECT_STREQ("four", input.scanWord());
    EXPECT_EQ(4, input.getRowNumber());
    EXPECT_TRUE(input.getNewRow());
    EXPECT_EQ(input.getBuffer() + 6, input.getRowStart());

    // Loading again restarts the count. Text that uses only LF stays on row 1, and newRow stays
    // false.
    load(input, folder, "one\ntwo\nthree\n");
    input.scanWord();
    input.scanWord();
    EXPECT_STREQ("three", input.scanWord());
    EXPECT_EQ(1, input.getRowNumber());
    EXPECT_FALSE(input.getNewRow());
}

TEST(StringInput, missingAndEmptyFilesHoldNoText) {
    TempFolder folder;
    StringInput input;
    // A missing file, an empty file and a path with no text give three different results, and none
    // of them leaves words to scan.
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, input.readFile(String(folder.file("missing.txt").c_str())));
    EXPECT_FALSE(input.getScanWordStatus());
    EXPECT_EQ(nullptr, input.scanWord());
    ASSERT_TRUE(folder.write("empty.txt", ""));
    EXPECT_EQ(FileTools::Result::UNREADABLE, input.readFile(String(folder.file("empty.txt").c_str())));
    EXPECT_EQ(FileTools::Result::UNREADABLE, input.getFileStatus());
    EXPECT_FALSE(input.getScanWordStatus());
    EXPECT_EQ(nullptr, input.scanWord());
    EXPECT_EQ(FileTools::Result::NULL_PATH, input.readFile(String()));
}

TEST(StringInput, resetScanWordStartsOver) {
    TempFolder folder;
    StringInput input;
    load(input, folder, "a b\n");
    input.scanWord();
    input.scanWord();
    input.resetScanWord();
    EXPECT_STREQ("a", input.scanWord());
}

TEST(StringInput, sharedWordArrayGrowsForLongWords) {
    TempFolder folder;
    std::string longWord(5000, 'w');
    StringInput input;
    load(input, folder, "short " + longWord + " tail\n");
    // Called after loading, this starts with a 16-character array, which must grow to hold the
    // 5000-character word.
    input.storeWordsInOneBlock(16);
    EXPECT_STREQ("short", input.scanWord());
    char* word = input.scanWord();
    ASSERT_NE(nullptr, word);
    EXPECT_EQ(longWord, std::string(word));
    EXPECT_STREQ("tail", input.scanWord());
}

TEST(StringInput, sharedWordArrayIsReusedForEveryWord) {
    TempFolder folder;
    StringInput input;
    // Called before loading, this still applies. Every scanWord then returns the same array, so a
    // word must be copied before the next scan.
    input.storeWordsInOneBlock(100);
    load(input, folder, "alpha beta\n");
    char* first = input.scanWord();
    char* second = input.scanWord();
    EXPECT_EQ(first, second);
    EXPECT_STREQ("beta", second);
}

TEST(StringInput, scanWordBackwardsReadsTowardsTheStart) {
    TempFolder folder;
    StringInput input;
    load(input, folder, "one two  three\n");
    // The loop reads forward to the end. Scanning backwards then returns the words in reverse
    // order and skips the double blank.
    while (input.getScanWordStatus() && input.scanWord() != nullptr) {
    }
    EXPECT_STREQ("three", input.scanWord(true));
    EXPECT_STREQ("two", input.scanWord(true));
    EXPECT_STREQ("one", input.scanWord(true));
    EXPECT_EQ(nullptr, input.scanWord(true));
}

TEST(StringInput, cryptTwiceRestoresTheTextAndSwapsNibbles) {
    TempFolder folder;
    StringInput input;
    load(input, folder, "LWSC\n3\n");
    // swapNibbles exchanges the two 4-bit halves of each byte, so a second call restores the text.
    input.swapNibbles();
    EXPECT_EQ(static_cast<char>(0xC4), input.getBuffer()[0]); // 'L' is 0x4C
    input.swapNibbles();
    // getSize bounds the comparison, so the whole buffer is checked, not just up to a NUL.
    EXPECT_EQ("LWSC\n3\n", std::string(input.getBuffer(), input.getSize()));
}

TEST(StringInput, writeToFileWritesTheTextOrASingleNul) {
    TempFolder folder;
    StringInput input;
    load(input, folder, "x y\n");
    input.swapNibbles();
    String companion(folder.file("scene.ch").c_str());
    // The swapped bytes are written as they are. Reading them back and swapping again makes the
    // words readable.
    EXPECT_EQ(FileTools::Result::DONE, input.writeToFile(companion));
    StringInput reread;
    EXPECT_EQ(FileTools::Result::DONE, reread.readFile(companion));
    reread.swapNibbles();
    EXPECT_STREQ("x", reread.scanWord());

    StringInput empty;
    EXPECT_EQ(FileTools::Result::DONE, empty.writeToFile(folder.file("none.txt").c_str()));
    // An input holding no text still writes one NUL byte.
    EXPECT_EQ(std::string(1, '\0'), folder.read("none.txt"));
}

TEST(StringInput, textWithAnInnerNulIsScannedToItsEnd) {
    TempFolder folder;
    StringInput input;
    // The length argument keeps the inner NUL in the text.
    load(input, folder, std::string("a \0 b\n", 6));
    EXPECT_STREQ("a", input.scanWord());
    input.scanWord();
    int guard = 0;
    // guard caps the loop at ten scans, so a scan that never ends the text fails the test instead
    // of hanging.
    while (input.getScanWordStatus() && guard++ < 10) {
        input.scanWord();
    }
    EXPECT_LT(guard, 10);
}
