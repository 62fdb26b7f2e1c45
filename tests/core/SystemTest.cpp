// Tests of System: what the print helpers write.
#include <gtest/gtest.h>

#include <string>

#include "core/String.h"
#include "core/System.h"

// Runs the given function while gtest captures standard output, and returns exactly what it
// printed.
static std::string printed(void (*print)()) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

// A String without a buffer prints nothing, not even the newline, while an empty String prints
// just the newline.
TEST(System, printlnOfNoTextPrintsNothing) {
    EXPECT_EQ("", printed([] { System::println(String()); }));
    EXPECT_EQ("\n", printed([] { System::println(String("")); }));
    EXPECT_EQ("intro\n", printed([] { System::println(String("intro")); }));
}
