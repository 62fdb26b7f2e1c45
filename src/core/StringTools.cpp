// StringTools: lengths, copies, comparisons, searches and cuts on NUL-terminated arrays.
#include "core/StringTools.h"

#include <cstdlib>
#include <cstring>

#include "core/String.h"

int StringTools::sizeOfString(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    return static_cast<int>(strlen(s)) + 1;
}

int StringTools::sizeOfStringWithOutEndNull(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    return static_cast<int>(strlen(s));
}

int StringTools::sizeOfStringWithOutEndNULL(const char* s) {
    return sizeOfStringWithOutEndNull(s);
}

int StringTools::copyString(const char* src, char* dst) {
    if (dst == nullptr) {
        return 0;
    }
    // A null src has length 0, so dst gets just a terminator; dst needs room for length+1 bytes.
    int length = sizeOfStringWithOutEndNull(src);
    if (length > 0) {
        memcpy(dst, src, static_cast<size_t>(length));
    }
    dst[length] = 0;
    return length;
}

void StringTools::copyString(const char* src, int count, char* dst) {
    if (dst == nullptr) {
        return;
    }
    // dst needs count+1 bytes; count characters are copied even past a NUL in src.
    if (count <= 0 || src == nullptr) {
        dst[0] = 0;
        return;
    }
    memcpy(dst, src, static_cast<size_t>(count));
    dst[count] = 0;
}

bool StringTools::compareString(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return strcmp(a, b) == 0;
}

bool StringTools::compareString(const char* a, int aLen, const char* b, int bLen) {
    if (a == nullptr) {
        return b == nullptr;
    }
    if (b == nullptr || aLen != bLen) {
        return false;
    }
    // Two texts of the same length 0 or less count as equal without being read.
    if (aLen <= 0) {
        return true;
    }
    return memcmp(a, b, static_cast<size_t>(aLen)) == 0;
}

bool StringTools::checkFront(const char* s, int sLen, const char* t, int tLen) {
    if (sLen < tLen) {
        return false;
    }
    // With tLen 0 or less any s matches, null included, once sLen is not below tLen.
    if (tLen <= 0) {
        return true;
    }
    if (s == nullptr || t == nullptr) {
        return false;
    }
    return memcmp(s, t, static_cast<size_t>(tLen)) == 0;
}

bool StringTools::checkBack(const char* s, int sLen, const char* t, int tLen) {
    if (sLen < tLen) {
        return false;
    }
    if (tLen <= 0) {
        return true;
    }
    // Compares the last tLen characters: for "file.txt" (8) and ".txt" (4) the check starts at
    // offset 4.
    return s != nullptr && checkFront(s + (sLen - tLen), tLen, t, tLen);
}

// Digit texts without leading zeros: a shorter text is the smaller number;
// texts of equal length are ordered by their first differing character.
bool StringTools::isStringValueSmaller(const char* a, int aLen, const char* b, int bLen) {
    // Example: "42" < "123" by length alone; "123" < "130" because '2' < '3' at index 1; equal
    // texts give false.
    if (aLen < bLen) {
        return true;
    }
    if (aLen > bLen || aLen <= 0 || a == nullptr || b == nullptr) {
        return false;
    }
    for (int i = 0; i < aLen; i++) {
        if (a[i] != b[i]) {
            return a[i] < b[i];
        }
    }
    return false;
}

bool StringTools::isStringValueLarger(const char* a, int aLen, const char* b, int bLen) {
    return isStringValueSmaller(b, bLen, a, aLen);
}

int StringTools::backFind(const char* s, char c) {
    if (s == nullptr) {
        return -1;
    }
    // The search starts on the terminator, so looking for 0 gives the length; "a/b/c" and '/' give
    // 3.
    for (int i = sizeOfStringWithOutEndNull(s); i >= 0; i--) {
        if (s[i] == c) {
            return i;
        }
    }
    return -1;
}

char* StringTools::addStringTwoString(const char* a, int aLen, const char* b, int bLen) {
    // A null array or negative length adds nothing, so two nulls still give a new "".
    if (a == nullptr || aLen < 0) {
        aLen = 0;
    }
    if (b == nullptr || bLen < 0) {
        bLen = 0;
    }
    char* joined = static_cast<char*>(malloc(static_cast<size_t>(aLen) + static_cast<size_t>(bLen) + 1));
    if (joined == nullptr) {
        return nullptr;
    }
    if (aLen > 0) {
        memcpy(joined, a, static_cast<size_t>(aLen));
    }
    if (bLen > 0) {
        memcpy(joined + aLen, b, static_cast<size_t>(bLen));
    }
    joined[aLen + bLen] = 0;
    return joined;
}

char* StringTools::partBeforeLast(char* s, int* len, char c) {
    if (s == nullptr) {
        return nullptr;
    }
    // Example: "dir/file" and '/' are cut in place to "dir" with len 3; the array keeps its
    // allocated size.
    int at = backFind(s, c);
    if (at < 0) {
        free(s);
        *len = 0;
        return nullptr;
    }
    s[at] = 0;
    *len = at;
    return s;
}

char* StringTools::partAfterLast(char* s, int* len, char c) {
    if (s == nullptr) {
        return nullptr;
    }
    int at = backFind(s, c);
    // Example: "name.txt" and '.' give at 4 and rest 3, a new "txt". Nothing after the last c, a
    // missing c or a failed malloc give null with len 0. s is freed on each path past the null
    // check.
    int rest = at < 0 ? 0 : sizeOfStringWithOutEndNull(s) - at - 1;
    char* back = nullptr;
    if (rest > 0) {
        back = static_cast<char*>(malloc(static_cast<size_t>(rest) + 1));
    }
    if (back != nullptr) {
        copyString(s + at + 1, rest, back);
    }
    free(s);
    *len = back != nullptr ? rest : 0;
    return back;
}

String StringTools::partBeforeLast(const String& s, char c) {
    String front;
    // Same cut without touching s. A String without text has no c (backFind gives -1), so the
    // result has no text.
    int at = backFind(s.getBuffer(), c);
    if (at >= 0) {
        front.setString(s.getBuffer(), at);
    }
    return front;
}

String StringTools::partAfterLast(const String& s, char c) {
    String back;
    int at = backFind(s.getBuffer(), c);
    // Example: "a/b" and '/' give "b"; "a/" leaves rest 0 and no text.
    int rest = at < 0 ? 0 : s.getLength() - at - 1;
    if (rest > 0) {
        back.setString(s.getBuffer() + at + 1, rest);
    }
    return back;
}
