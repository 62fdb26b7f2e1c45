#pragma once

class String;

// StringTools: lengths, copies, comparisons, searches and cuts on plain
// NUL-terminated character arrays. Stateless; a "size" counts the terminator,
// a "length" does not. Every array made or freed here uses malloc/free.
class StringTools {
public:
    static int sizeOfString(const char* s);                        // null: 0; "": 1; else characters + 1
    static int sizeOfStringWithOutEndNull(const char* s);          // null or "": 0; else characters
    static int sizeOfStringWithOutEndNULL(const char* s);          // same as sizeOfStringWithOutEndNull
    static int copyString(const char* src, char* dst);             // copies src with its terminator; returns its length
    static void copyString(const char* src, int count, char* dst); // copies count characters, then terminates
    static bool compareString(const char* a, const char* b);       // both null: true; one null: false; else exact match
    static bool compareString(const char* a, int aLen, const char* b, int bLen); // compares aLen characters
    static bool checkFront(const char* s, int sLen, const char* t, int tLen);    // s starts with the tLen chars of t
    static bool checkBack(const char* s, int sLen, const char* t, int tLen);     // s ends with the tLen chars of t
    static bool isStringValueSmaller(const char* a, int aLen, const char* b, int bLen); // digit texts by value: a < b
    static bool isStringValueLarger(const char* a, int aLen, const char* b, int bLen);  // digit texts by value: a > b
    static int backFind(const char* s, char c); // index of the last c; -1 when absent or s is null
    static char* addStringTwoString(const char* a, int aLen, const char* b,
                                    int bLen); // new array a + b; null on failure

    // The two cuts below take ownership of s and free it (or return it cut in
    // place): pass only an array you own, never a String's buffer.
    static char* partBeforeLast(char* s, int* len, char c); // keeps the part before the last c; c absent: frees s, null
    static char* partAfterLast(char* s, int* len, char c);  // new array after the last c, frees s; none: null

    // Safe forms for Strings: the argument is left untouched.
    static String partBeforeLast(const String& s, char c); // part before the last c; no text when c is absent
    static String partAfterLast(const String& s, char c);  // part after the last c; no text when nothing follows
};
