#include <gtest/gtest.h>

#include <string>

#include "core/String.h"
#include "core/System.h"

static std::string printed(void (*print)()) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST(System, printlnOfNoTextPrintsNothing) {
    EXPECT_EQ("", printed([] { System::println(String()); }));
    EXPECT_EQ("", printed([] { System::println(static_cast<const String*>(nullptr)); }));
    EXPECT_EQ("\n", printed([] { System::println(String("")); }));
    EXPECT_EQ("intro\n", printed([] { System::println(String("intro")); }));
}

TEST(System, printOverloads) {
    EXPECT_EQ("a7-3", printed([] {
                  System::print('a');
                  System::print(7);
                  System::print(static_cast<short>(-3));
              }));
    EXPECT_EQ("200\n1.500000\nx\n", printed([] {
                  System::println(static_cast<unsigned char>(200));
                  System::println(1.5f);
                  System::println("x");
              }));
}
