// Tests of Properties: lookups by key and words taken strictly in pairs.
#include <gtest/gtest.h>

#include "core/FileTools.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "TestFolders.h"
#include "core/Properties.h"

// Properties read from a file in folder holding text.
static void load(Properties& p, const TempFolder& folder, const std::string& text) {
    ASSERT_TRUE(folder.write("settings.txt", text));
    ASSERT_EQ(FileTools::Result::DONE, p.readFile(String(folder.file("settings.txt").c_str())));
}

TEST(Properties, findsValuesByKey) {
    TempFolder folder;
    Properties p;
    load(p, folder, "heightMapScale 0.5\nlodBias 2\n");
    EXPECT_EQ(2, p.size());
    EXPECT_STREQ("0.5", p.getData(String("heightMapScale")));
    EXPECT_STREQ("2", p.getData(String("lodBias")));
    EXPECT_EQ(nullptr, p.getData(String("numberOfP")));
}

TEST(Properties, wordsAreTakenStrictlyInPairs) {
    TempFolder folder;
    Properties p;
    load(p, folder, "a b b c\n");
    EXPECT_STREQ("c", p.getData(String("b")));
    EXPECT_STREQ("b", p.getData(String("a")));
    EXPECT_EQ(nullptr, p.getData(String("c")));
    EXPECT_STREQ("b", p.getKey(1));
    EXPECT_STREQ("c", p.getData(1));
    EXPECT_EQ(nullptr, p.getKey(2));
    EXPECT_EQ(1, p.getDataIndex(String("b")));
    EXPECT_EQ(-1, p.getDataIndex(String("c")));
}

TEST(Properties, lastKeyWithoutValueHasNone) {
    TempFolder folder;
    Properties p;
    load(p, folder, "x 1 y");
    EXPECT_EQ(1, p.size());
    EXPECT_EQ(nullptr, p.getData(String("y")));
    EXPECT_STREQ("1", p.getData(String("x")));
}

// An empty quoted word is a missing word: its pair is incomplete and has no position.
// Mended: getDataIndex counted incomplete pairs, so its index named another pair
// than getKey gave for it (found by fuzzing).
TEST(Properties, incompletePairsHaveNoPosition) {
    TempFolder folder;
    Properties p;
    load(p, folder, "a \"\" b c \"\" 5 d e\n");
    EXPECT_EQ(2, p.size());
    EXPECT_STREQ("b", p.getKey(0));
    EXPECT_STREQ("d", p.getKey(1));
    EXPECT_EQ(0, p.getDataIndex(String("b")));
    EXPECT_EQ(1, p.getDataIndex(String("d")));
    EXPECT_EQ(-1, p.getDataIndex(String("a")));
    EXPECT_EQ(nullptr, p.getData(String("a"))); // the key is there, its value is not
    EXPECT_STREQ("c", p.getData(String("b")));
}

// Every pair read by position is found again by its key: the first complete pair with that
// key, at or before it. Run over the inputs that once broke this (fuzz-regressions).
TEST(Properties, fuzzRegressionsKeepPositionsAndKeysInStep) {
    const std::filesystem::path folder =
        std::filesystem::path(DEMOPLAY_SOURCE_DIR) / "tests/core/data/fuzz-regressions";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("properties-", 0) != 0)
            continue;
        files++;
        SCOPED_TRACE(entry.path().string());
        Properties p;
        ASSERT_EQ(FileTools::Result::DONE, p.readFile(String(entry.path().string().c_str())));
        for (int n = 0; n < p.size(); n++) {
            ASSERT_NE(nullptr, p.getKey(n));
            const String key(p.getKey(n));
            ASSERT_NE(nullptr, p.getData(n));
            const int first = p.getDataIndex(key);
            ASSERT_GE(first, 0);
            ASSERT_LE(first, n);
            EXPECT_STREQ(key.getBuffer(), p.getKey(first));
        }
    }
    EXPECT_GT(files, 0);
}

TEST(Properties, lastPairWithoutTrailingLineBreakIsFound) {
    TempFolder folder;
    Properties p;
    load(p, folder, "a 1 b 2");
    EXPECT_EQ(2, p.size());
    EXPECT_STREQ("2", p.getData(String("b")));
}

TEST(Properties, firstOfRepeatedKeysWins) {
    TempFolder folder;
    Properties p;
    load(p, folder, "k first k second\n");
    EXPECT_STREQ("first", p.getData(String("k")));
}

TEST(Properties, missingAndEmptyFiles) {
    TempFolder folder;
    Properties p;
    EXPECT_EQ(FileTools::Result::CANNOT_OPEN, p.readFile(String(folder.file("missing.txt").c_str())));
    EXPECT_EQ(0, p.size());
    EXPECT_EQ(nullptr, p.getData(String("heightMapScale")));
    ASSERT_TRUE(folder.write("empty.txt", ""));
    EXPECT_EQ(FileTools::Result::UNREADABLE, p.readFile(String(folder.file("empty.txt").c_str())));
    EXPECT_EQ(nullptr, p.getData(String("heightMapScale")));
    Properties none;
    EXPECT_EQ(nullptr, none.getData(String("x")));
    EXPECT_EQ(nullptr, none.getKey(0));
}

TEST(Properties, wordsOfAnyLengthAreReadWhole) {
    TempFolder folder;
    std::string longKey(3000, 'k');
    std::string longValue(5000, 'v');
    Properties p;
    load(p, folder, "short 1\n" + longKey + " " + longValue + "\nafter 2\n");
    EXPECT_EQ(3, p.size());
    char* value = p.getData(String(longKey.c_str()));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(longValue, std::string(value));
    EXPECT_STREQ("2", p.getData(String("after")));
}

TEST(Properties, eachLookupReplacesTheReturnedText) {
    TempFolder folder;
    Properties p;
    load(p, folder, "a 1\nb 2\n");
    std::string first = p.getData(String("a"));
    EXPECT_STREQ("2", p.getData(String("b")));
    EXPECT_EQ("1", first);
}
