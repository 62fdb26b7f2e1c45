/*
 * Each sort wraps the raw array in PlainItems and passes it, with a comparison lambda, to
 * quickSortRange over lo to hi. Descending sorts reverse the comparison, and String arrays are
 * ordered by StringTools::isStringValueSmaller on each string's buffer and length.
 */
#include "core/ArrayQuickSort.h"

#include "core/QuickSort.h"
#include "core/String.h"
#include "core/StringTools.h"

namespace {

// Gives quickSortRange indexed get and swap over a raw pointer, with no bounds checks. For
// String** it swaps the pointers, so the String objects never move.
template <class T>
struct PlainItems {
    T* a;
    T get(int i) const { return a[i]; }
    void swap(int i, int j) {
        T kept = a[i];
        a[i] = a[j];
        a[j] = kept;
    }
};

bool valueSmaller(const String* a, const String* b) {
    return StringTools::isStringValueSmaller(a->getBuffer(), a->getLength(), b->getBuffer(), b->getLength());
}

}  // namespace

void ArrayQuickSort::sortSmallestOrder(int* a, int lo, int hi) {
    PlainItems<int> items{a};
    quickSortRange(items, lo, hi, [](int x, int y) { return x < y; });
}

void ArrayQuickSort::sortLargestOrder(int* a, int lo, int hi) {
    PlainItems<int> items{a};
    quickSortRange(items, lo, hi, [](int x, int y) { return x > y; });
}

void ArrayQuickSort::sortSmallestOrder(float* a, int lo, int hi) {
    PlainItems<float> items{a};
    quickSortRange(items, lo, hi, [](float x, float y) { return x < y; });
}

void ArrayQuickSort::sortLargestOrder(float* a, int lo, int hi) {
    PlainItems<float> items{a};
    quickSortRange(items, lo, hi, [](float x, float y) { return x > y; });
}

void ArrayQuickSort::sortSmallestStringOrder(String** a, int lo, int hi) {
    PlainItems<String*> items{a};
    quickSortRange(items, lo, hi, [](const String* x, const String* y) { return valueSmaller(x, y); });
}

void ArrayQuickSort::sortLargestStringOrder(String** a, int lo, int hi) {
    PlainItems<String*> items{a};
    // Swapping the arguments makes the same predicate produce descending order.
    quickSortRange(items, lo, hi, [](const String* x, const String* y) { return valueSmaller(y, x); });
}
