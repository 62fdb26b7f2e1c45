// Number words for the player's text files: plain decimals only. The player's number reader takes no
// exponent ("1e-05" reads as 0) and rejects integer words with leading zeros, so every value goes through here.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

// decimals: digits after the point; trailing zeros and a lone point are dropped, -0 is written as 0
inline std::string formatNumber(double value, int decimals = 6) {
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}
