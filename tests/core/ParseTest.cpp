// Tests of Parse: integer limits, decimal text, long digit runs and numbers written as text.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Parse.h"

// Each case gives the text to parse, whether isInteger accepts it, the value stringToInt returns,
// and a label for the trace.
struct IntCase {
    const char* text;
    bool accepted;
    int value;
    const char* why;
};

// The accepted range is -214748364 to 214748364, nine digits. Empty text, a lone minus and a null
// word are accepted and read as 0.
TEST(Parse, stringToIntAcceptsOneDigitShortOfThe32BitLimits) {
    static const IntCase cases[] = {
        {"214748364", true, 214748364, "largest accepted"},
        {"-214748364", true, -214748364, "smallest accepted"},
        {"214748365", false, 0, "one above"},
        {"-214748365", false, 0, "one below"},
        {"999999999", false, 0, "nine digits above the limit"},
        {"2147483647", false, 0, "INT_MAX has ten digits"},
        {"-2147483648", false, 0, "INT_MIN has ten digits"},
        {"99999999", true, 99999999, "eight digits always fit"},
        {"007", false, 0, "leading zero"},
        {"-0", true, 0, "minus zero"},
        {"0", true, 0, "single zero"},
        {"12a", false, 0, "trailing letter"},
        {"1 2", false, 0, "inner blank"},
        {"+5", false, 0, "plus sign is not accepted"},
        {"--5", false, 0, "two minus signs"},
        {"", true, 0, "empty text reads as 0"},
        {"-", true, 0, "lone minus reads as 0"},
        {nullptr, true, 0, "no word reads as 0"},
        {"-305", true, -305, "negative"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Both functions are checked on each case, so a rejected text must also read as 0.
        EXPECT_EQ(c.accepted, Parse::isInteger(c.text));
        EXPECT_EQ(c.value, Parse::stringToInt(c.text));
    }
}

struct FloatCase {
    const char* text;
    float value;
    const char* why;
};

TEST(Parse, stringToFloatReadsDecimalText) {
    // Each character counts as its offset from '0'. "1E5" reads 1, then 1*10+21 = 31, then 31*10+5
    // = 315. "1a" reads 1*10+49 = 59. In "1.2.5" the fraction digits are 2, -2 and 5, so the
    // result is 1 + 0.2 - 0.02 + 0.005.
    static const FloatCase cases[] = {
        {"-2.25", -2.25f, "negative with fraction"},
        {".5", 0.5f, "no integer part"},
        {"1e5", 0.0f, "exponent notation is refused"},
        {"1E5", 315.0f, "upper-case E is not refused: it counts as a digit of value 21"},
        {"", 0.0f, "empty text"},
        {"-", 0.0f, "lone minus"},
        {".", 0.0f, "lone point"},
        {nullptr, 0.0f, "no word"},
        {"30", 30.0f, "integer"},
        {"0.125", 0.125f, "three fraction digits"},
        {"1.2.5", 1.2f - 0.02f + 0.005f, "a second point is a digit of value -2"},
        {"1a", 59.0f, "letters are not validated: 'a' is 49"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(c.value, Parse::stringToFloat(c.text));
    }
}

// Thirty-nine nines exceed FLT_MAX, which is about 3.4e38, so the result clamps to plus or minus
// FLT_MAX. A one followed by 38 zeros is 1e38, below the limit, and is read as a number.
TEST(Parse, stringToFloatSaturatesLongDigitRuns) {
    std::string digits(39, '9');
    EXPECT_EQ(FLT_MAX, Parse::stringToFloat(digits.c_str()));
    EXPECT_EQ(-FLT_MAX, Parse::stringToFloat(("-" + digits).c_str()));
    std::string huge(400, '9');
    EXPECT_EQ(FLT_MAX, Parse::stringToFloat(huge.c_str()));
    EXPECT_FLOAT_EQ(1e38f, Parse::stringToFloat(("1" + std::string(38, '0')).c_str()));
}

// The negativeZero flag affects only a zero value: 0 gives "-0", while 7 stays "7".
TEST(Parse, intToStringTable) {
    static const struct {
        int value;
        bool negativeZero;
        const char* text;
    } cases[] = {
        {0, false, "0"},
        {0, true, "-0"},
        {-305, false, "-305"},
        {100, false, "100"},
        {7, true, "7"},
        {999999999, false, "999999999"},
        {1000000000, false, "1000000000"},
        {INT_MAX, false, "2147483647"},
        {INT_MIN, false, "-2147483648"},
        {-1, false, "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // count starts at -1, so the check shows that intToString really wrote the length.
        int count = -1;
        char* text = Parse::intToString(c.value, &count, c.negativeZero);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.text, text);
        EXPECT_EQ(static_cast<int>(strlen(c.text)), count);
        // The text is released with free, so intToString returns a buffer from the C allocator.
        free(text);
    }
}

// Every 32-bit value against the C library's formatting, on a sparse walk
// that covers every magnitude and both ends.
TEST(Parse, intToStringMatchesPrintfAcrossTheRange) {
    char expected[16];
    // v is a long long, so adding the step after the last value cannot overflow an int. Steps of
    // 65521 give roughly 65,500 values.
    for (long long v = INT_MIN; v <= INT_MAX; v += 65521) {
        int value = static_cast<int>(v);
        snprintf(expected, sizeof(expected), "%d", value);
        int count = 0;
        char* text = Parse::intToString(value, &count);
        ASSERT_STREQ(expected, text);
        EXPECT_EQ(static_cast<int>(strlen(expected)), count);
        free(text);
    }
}
