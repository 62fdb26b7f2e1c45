// String: the owned text, its copies, joins and comparisons.
#include "core/String.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Parse.h"
#include "core/StringTools.h"

// A malloc'd copy of the first len characters of text; null without memory.
static char* copyOf(const char* text, int len) {
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(len) + 1));
    if (copy != nullptr) {
        StringTools::copyString(text, len, copy);
    }
    return copy;
}

// The "%f" text of value in a malloc'd array; null without memory.
static char* floatText(float value, int* len) {
    int needed = snprintf(nullptr, 0, "%f", static_cast<double>(value));
    char* text = needed >= 0 ? static_cast<char*>(malloc(static_cast<size_t>(needed) + 1)) : nullptr;
    *len = 0;
    if (text != nullptr) {
        snprintf(text, static_cast<size_t>(needed) + 1, "%f", static_cast<double>(value));
        *len = needed;
    }
    return text;
}

String::String() : buffer(nullptr), length(0) {}

String::String(const char* text) : buffer(nullptr), length(0) {
    if (text != nullptr) {
        int len = StringTools::sizeOfStringWithOutEndNull(text);
        adopt(copyOf(text, len), len);
    }
}

String::String(int value) : buffer(nullptr), length(0) {
    int len = 0;
    char* text = Parse::intToString(value, &len);
    adopt(text, len);
}

String::String(float value) : buffer(nullptr), length(0) {
    int len = 0;
    char* text = floatText(value, &len);
    adopt(text, len);
}

String::String(const String& other) : buffer(nullptr), length(0) {
    if (other.buffer != nullptr) {
        adopt(copyOf(other.buffer, other.length), other.length);
    }
}

String::String(String&& other) noexcept : buffer(other.buffer), length(other.length) {
    other.buffer = nullptr;
    other.length = 0;
}

String::~String() {
    free(buffer);
}

void String::adopt(char* text, int len) {
    free(buffer);
    buffer = text;
    length = text != nullptr ? len : 0;
}

// The new copy is made before the old buffer is freed, so text may point
// into this String's own buffer. A text shorter than len is copied up to its
// terminator only, so the copy never reads past it.
void String::setString(const char* text, int len) {
    if (text == nullptr) {
        adopt(nullptr, 0);
        return;
    }
    int available = len > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(len))) : 0;
    adopt(copyOf(text, available), available);
}

// Mended: assigning a String to itself freed the buffer before copying it.
String& String::operator=(const String& other) {
    if (this != &other) {
        adopt(other.buffer != nullptr ? copyOf(other.buffer, other.length) : nullptr, other.length);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        free(buffer);
        buffer = other.buffer;
        length = other.length;
        other.buffer = nullptr;
        other.length = 0;
    }
    return *this;
}

String String::join(std::initializer_list<const char*> pieces) {
    size_t total = 0;
    for (const char* piece : pieces)
        total += piece != nullptr ? strlen(piece) : 0;
    String joined;
    char* text = total < INT_MAX ? static_cast<char*>(malloc(total + 1)) : nullptr;
    if (text == nullptr)
        return joined;
    size_t at = 0;
    for (const char* piece : pieces) {
        if (piece == nullptr)
            continue;
        const size_t length = strlen(piece);
        memcpy(text + at, piece, length);
        at += length;
    }
    text[at] = 0;
    joined.adopt(text, static_cast<int>(total));
    return joined;
}

String String::operator+(const String& right) const {
    String joined;
    if (buffer != nullptr && right.buffer != nullptr) {
        joined.adopt(StringTools::addStringTwoString(buffer, length, right.buffer, right.length),
                     length + right.length);
    } else if (buffer != nullptr) {
        joined = *this;
    } else if (right.buffer != nullptr) {
        joined = right;
    }
    return joined;
}

// Joined in one allocation: no String is made of right first (paths are built
// from such pieces by the thousand while a scene loads).
String String::operator+(const char* right) const {
    if (right == nullptr)
        return *this;
    const int rightLength = StringTools::sizeOfStringWithOutEndNull(right);
    String joined;
    joined.adopt(StringTools::addStringTwoString(buffer, length, right, rightLength), length + rightLength);
    return joined;
}

String& String::operator+=(int value) {
    return *this += String(value);
}

String& String::operator+=(float value) {
    return *this += String(value);
}

// Without memory for the joined text the String is left without text.
String& String::operator+=(const String& right) {
    if (right.buffer == nullptr) {
        return *this;
    }
    if (buffer == nullptr) {
        return *this = right;
    }
    adopt(StringTools::addStringTwoString(buffer, length, right.buffer, right.length), length + right.length);
    return *this;
}

String& String::operator+=(const char* right) {
    if (right == nullptr)
        return *this;
    const int rightLength = StringTools::sizeOfStringWithOutEndNull(right);
    adopt(StringTools::addStringTwoString(buffer, length, right, rightLength), length + rightLength);
    return *this;
}

bool String::operator==(const String& other) const {
    if (buffer == nullptr || other.buffer == nullptr) {
        return buffer == other.buffer;
    }
    return StringTools::compareString(buffer, length, other.buffer, other.length);
}

bool String::operator!=(const String& other) const {
    return !(*this == other);
}

char* String::getBuffer() const {
    return buffer;
}

int String::getLength() const {
    return length;
}

String operator+(const char* left, const String& right) {
    return String(left) + right;
}
