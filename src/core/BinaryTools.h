#ifndef DEMOPLAY_CORE_BINARYTOOLS_H
#define DEMOPLAY_CORE_BINARYTOOLS_H

// BinaryTools: joins and compares arrays. Stateless; every new array is
// malloc'd (the caller frees it) and null when there is no memory.
class BinaryTools {
public:
    static int* addIntValueToArray(const int* a, int n, int v);          // n values of a, then v
    static float* addFloatValueToArray(const float* a, int n, float v);  // n values of a, then v
    static int* addIntArrayToIntArray(const int* a, const int* b, int n, int m);  // a (n values), then b (m)
    static char* copyBufferToBuffer(const char* a, int n, const char* b, int m);  // a (n bytes), then b (m)
    static void copyIntArray(const char* src, char* dst, int n);         // copies n bytes
    static bool compareIntArray(const int* a, const int* b, int n, int m);  // n == m and the values match
};

#endif
