#pragma once

// Parse: text to number and number to text. Stateless. A null text reads as 0.
class Parse {
public:
    static float stringToFloat(const char* s);   // "-2.25" -> -2.25; any 'e' -> 0; saturates at +-FLT_MAX
    static bool isInteger(const char* s);        // integer text in -214748364 ... 214748364 (or "", "-", null)
    static int stringToInt(const char* s);       // the value; 0 when isInteger(s) is false
    static char* intToString(int v, int* count); // new 13-byte malloc'd decimal text; *count = length
    static char* intToString(int v, int* count, bool negativeZero); // as above; 0 with negativeZero gives "-0"
};
