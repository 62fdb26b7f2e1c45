// The importer's JSON reader: numbers a glTF file's sizes and offsets are taken from.
#include <gtest/gtest.h>

#include <cstdint>

#include "import/JsonValue.h"

// strtod reads "nan", "inf" and numbers past a double's range; JSON has none of them, and a NaN byte stride
// would pass every bounds comparison.
TEST(JsonValue, numbersAreFiniteOrTheTextIsRefused) {
    for (const char* text :
         {"{\"byteStride\": -nan}", "{\"byteStride\": nan}", "{\"count\": -inf}", "{\"count\": 1e999}"}) {
        JsonValue value;
        EXPECT_FALSE(JsonValue::parse(text, value)) << text;
    }
    JsonValue value;
    ASSERT_TRUE(JsonValue::parse("{\"count\": 12, \"byteOffset\": 1.5e3}", value));
    EXPECT_EQ(value.numberOf("count", 0), 12.0);
    EXPECT_EQ(value.numberOf("byteOffset", 0), 1500.0);
}

TEST(JsonValue, indicesAreWholeNumbersFromZero) {
    JsonValue value;
    ASSERT_TRUE(JsonValue::parse("{\"a\": 3, \"b\": -1, \"c\": 2.5, \"d\": 1e300, \"e\": \"3\"}", value));
    EXPECT_EQ(value.indexOf("a"), 3u);
    for (const char* name : {"b", "c", "d", "e", "absent"})
        EXPECT_EQ(value.indexOf(name), SIZE_MAX) << name;
}
