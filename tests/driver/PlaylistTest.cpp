// Playlist records and command-line options: the rules a demo author relies on.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/DemoOptions.h"
#include "core/ProblemReport.h"
#include "driver/Playlist.h"

namespace {

// Records handed to collect by the latest readRecords call, shared by every test here; readText
// clears it before reading and the missing-file test clears it itself, so no test sees another's
// records.
std::vector<std::vector<std::string>> collected;

// Receives one record from readRecords with its context pointer, always nullptr here; the words
// run until MAX_RECORD_WORDS or the first word with a null buffer, so a one-word record becomes a
// one-element vector.
void collect(void*, const String* words) {
    std::vector<std::string> record;
    for (int i = 0; i < Playlist::MAX_RECORD_WORDS && words[i].getBuffer() != nullptr; i++)
        record.push_back(words[i].getBuffer());
    collected.push_back(record);
}

// report: where dropped records are told (none given: a report nobody prints).
std::vector<std::vector<std::string>> readText(const std::string& text, int wordsPerRecord,
                                               ProblemReport* report = nullptr) {
    ProblemReport unheard("demoplay", false);
    const char* path = "playlist_test.txt";
    // The text goes to a fixed name in the working folder, in binary mode so carriage returns
    // reach the reader unchanged; problem reports name this path, which DroppedRecordsAreNamed
    // checks.
    FILE* f = std::fopen(path, "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    collected.clear();
    Playlist::readRecords(path, wordsPerRecord, collect, nullptr, report != nullptr ? *report : unheard);
    // Removed straight after reading, so each case starts from a file holding exactly its own
    // text.
    std::remove(path);
    return collected;
}

// One table row: a label shown when the row fails, the file text, the words per record, and the
// records readRecords must deliver, in order.
struct RecordCase {
    const char* name;
    const char* text;
    int wordsPerRecord;
    std::vector<std::vector<std::string>> expected;
};

} // namespace

TEST(Playlist, RecordsFollowTheScannerStatus) {
    const RecordCase cases[] = {
        {"three names, no final line break: the last is dropped", "a\nb\nc", 1, {{"a"}, {"b"}}},
        {"final line break keeps every record", "a\nb\nc\n", 1, {{"a"}, {"b"}, {"c"}}},
        {"line structure does not matter", "intro 50 orrery\n33.3\n", 2, {{"intro", "50"}, {"orrery", "33.3"}}},
        {"carriage returns and tabs separate too", "a\r\nb\tc \n", 1, {{"a"}, {"b"}, {"c"}}},
        {"short last background record is ignored", "intro 0 0 64\nouter 1 2\n", 4, {{"intro", "0", "0", "64"}}},
        {"a scene listed twice stays twice", "x\nx\n", 1, {{"x"}, {"x"}}},
        {"empty file", "", 1, {}},
        {"only separators", " \n\t\r\n", 2, {}},
        {"a byte-order mark is no part of the first word", "\xEF\xBB\xBFintro\ncolumn\n", 1, {{"intro"}, {"column"}}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 1, {}},
    };
    // Each row writes and reads its own file; a record short of wordsPerRecord, or one not ended
    // by a separator, must not appear.
    for (const RecordCase& c : cases)
        EXPECT_EQ(readText(c.text, c.wordsPerRecord), c.expected) << c.name;
}

TEST(Playlist, MissingFileReadsAsEmpty) {
    collected.clear();
    ProblemReport report("demoplay", false);
    // A file that cannot be opened reads as zero records and adds no problem, so an optional
    // playlist may simply be absent.
    EXPECT_EQ(Playlist::readRecords("no/such/playlist.txt", 1, collect, nullptr, report), 0);
    EXPECT_TRUE(report.problems().empty());
    EXPECT_TRUE(collected.empty());
}

// Full screen is chosen when argv[1] holds "-full" anywhere, so "-fullscreen" and "--fullscreen"
// match too; later arguments are never looked at.
TEST(DemoOptions, FullScreenIsASubstringOfTheFirstArgument) {
    struct Case {
        std::vector<const char*> args;
        bool full;
    } cases[] = {
        {{"demoplay"}, false},
        {{"demoplay", "-full"}, true},
        {{"demoplay", "-fullscreen", "anything"}, true},
        {{"demoplay", "--fullscreen"}, true},
        {{"demoplay", "window", "-full"}, false}, // only the first argument counts
        {{"demoplay", "--capture", "out"}, false},
    };
    for (const Case& c : cases) {
        DemoOptions options;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        ASSERT_EQ(options.parse((int)argv.size(), argv.data()), DemoOptions::Parsed::OK);
        EXPECT_EQ(options.fullScreen, c.full) << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(DemoOptions, CaptureOptions) {
    const char* args[] = {"demoplay", "--capture", "frames", "--fps", "25", "--max-seconds", "12.5"};
    DemoOptions options;
    ASSERT_EQ(options.parse(7, const_cast<char**>(args)), DemoOptions::Parsed::OK);
    EXPECT_EQ(options.mode, DemoOptions::MODE_CAPTURE);
    EXPECT_EQ(options.captureDir, "frames");
    EXPECT_EQ(options.fps, 25);
    EXPECT_DOUBLE_EQ(options.maxSeconds, 12.5);

    // With only --capture and a folder, fps falls back to 60 and the time limit to 600 seconds.
    const char* defaults[] = {"demoplay", "--capture", "x"};
    DemoOptions plain;
    ASSERT_EQ(plain.parse(3, const_cast<char**>(defaults)), DemoOptions::Parsed::OK);
    EXPECT_EQ(plain.fps, 60);
    EXPECT_DOUBLE_EQ(plain.maxSeconds, 600.0);
}

TEST(DemoOptions, BadValuesAreRefused) {
    // Each row is a value the parser must refuse with USAGE and an error text: no folder after
    // --capture, a frame rate that is zero, fractional or not a number, and a time limit that is
    // negative or NaN.
    const std::vector<std::vector<const char*>> bad = {
        {"demoplay", "--capture"},    {"demoplay", "--fps", "0"},          {"demoplay", "--fps", "2.5"},
        {"demoplay", "--fps", "abc"}, {"demoplay", "--max-seconds", "-1"}, {"demoplay", "--max-seconds", "nan"},
    };
    for (const auto& args : bad) {
        DemoOptions options;
        EXPECT_EQ(options.parse((int)args.size(), const_cast<char**>(args.data())), DemoOptions::Parsed::USAGE)
            << args[1];
        EXPECT_FALSE(options.error().empty());
    }
}

// The rows show plain words and words holding "-full" passing, other dash words refused as
// unknown, and --scene and --data needing a value.
TEST(DemoOptions, UnknownOptionsAreRefusedExceptFullScreenWords) {
    struct Case {
        std::vector<const char*> args;
        bool accepted;
        bool unknown;
    } cases[] = {
        {{"demoplay", "--width", "1280"}, false, true},
        {{"demoplay", "-x"}, false, true},
        {{"demoplay", "--capture", "out", "--verbose"}, false, true},
        {{"demoplay", "--fullscreen"}, true, false},
        {{"demoplay", "-full", "--no-fullscreen"}, true, false}, // holds "-full": the old rule
        {{"demoplay", "window"}, true, false},                   // words without '-' stay ignored
        {{"demoplay", "--scene"}, false, false},
        {{"demoplay", "--scene", "intro", "--fresh"}, true, false},
        {{"demoplay", "--data"}, false, false},
        {{"demoplay", "--data", "/demos/one", "--fresh"}, true, false},
    };
    for (const Case& c : cases) {
        DemoOptions options;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        const DemoOptions::Parsed parsed = options.parse((int)argv.size(), argv.data());
        // OK and UNKNOWN_OPTION are separate outcomes: "--scene" or "--data" without a value is
        // refused, yet not as an unknown option.
        EXPECT_EQ(parsed == DemoOptions::Parsed::OK, c.accepted) << c.args.back();
        EXPECT_EQ(parsed == DemoOptions::Parsed::UNKNOWN_OPTION, c.unknown) << c.args.back();
    }
    DemoOptions options;
    const char* args[] = {"demoplay", "--scene", "intro", "--fresh"};
    ASSERT_EQ(options.parse(4, const_cast<char**>(args)), DemoOptions::Parsed::OK);
    EXPECT_EQ(options.sceneName, "intro");
    EXPECT_TRUE(options.fresh);
    EXPECT_EQ(options.dataDir, "data");
    const char* elsewhere[] = {"demoplay", "--data", "/demos/one"};
    // The same options object is parsed a second time; dataDir takes the new value.
    ASSERT_EQ(options.parse(3, const_cast<char**>(elsewhere)), DemoOptions::Parsed::OK);
    EXPECT_EQ(options.dataDir, "/demos/one");
}

// A dropped record is named once, with what to do.
TEST(Playlist, DroppedRecordsAreNamed) {
    struct Case {
        const char* text;
        int wordsPerRecord;
        const char* says; // empty: nothing dropped
    } cases[] = {
        {"intro\norrery", 1, "its last record \"orrery\" is dropped: add a line break at the end of playlist_test.txt"},
        {"intro 0 0 64\nouter 1 2\n", 4, "its last record \"outer 1 2\" is dropped: it has 3 of its 4 words"},
        {"intro 0 0 64\nouter 1 2", 4, "its last record \"outer 1 2\" is dropped: it has 3 of its 4 words"},
        {"intro 0 0 64\n", 4, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        ProblemReport report("demoplay", false);
        readText(c.text, c.wordsPerRecord, &report);
        const auto& problems = report.problems();
        if (*c.says == 0) {
            EXPECT_TRUE(problems.empty()) << c.text;
            continue;
        }
        // Each dropped record gives exactly one problem, filed under the path passed to
        // readRecords and worded as the row says.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].file, "playlist_test.txt");
        EXPECT_EQ(problems[0].text, c.says);
    }
}
