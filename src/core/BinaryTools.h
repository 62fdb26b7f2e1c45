#ifndef DEMOPLAY_CORE_BINARYTOOLS_H
#define DEMOPLAY_CORE_BINARYTOOLS_H

// BinaryTools: grows an array by one value. Stateless; every new array is
// malloc'd (the caller frees it) and null when there is no memory.
class BinaryTools {
public:
    static int* addIntValueToArray(const int* a, int n, int v);          // n values of a, then v
    static float* addFloatValueToArray(const float* a, int n, float v);  // n values of a, then v
};

#endif
