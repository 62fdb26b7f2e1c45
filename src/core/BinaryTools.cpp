#include "core/BinaryTools.h"

#include <cstdlib>
#include <cstring>

namespace {

// A malloc'd array of n + m elements of elementSize bytes: a's n, then b's m.
// Negative counts count as 0; null when there is no memory.
void* joinArrays(const void* a, int n, const void* b, int m, size_t elementSize) {
    size_t first = n > 0 && a != nullptr ? static_cast<size_t>(n) * elementSize : 0;
    size_t second = m > 0 && b != nullptr ? static_cast<size_t>(m) * elementSize : 0;
    char* joined = static_cast<char*>(malloc(first + second > 0 ? first + second : 1));
    if (joined == nullptr) {
        return nullptr;
    }
    if (first > 0) {
        memcpy(joined, a, first);
    }
    if (second > 0) {
        memcpy(joined + first, b, second);
    }
    return joined;
}

}  // namespace

int* BinaryTools::addIntValueToArray(const int* a, int n, int v) {
    return static_cast<int*>(joinArrays(a, n, &v, 1, sizeof(int)));
}

float* BinaryTools::addFloatValueToArray(const float* a, int n, float v) {
    return static_cast<float*>(joinArrays(a, n, &v, 1, sizeof(float)));
}
