/*
 * Sorts a range of a FloatLinkedList in place by giving quickSortRange an adapter that reads and
 * swaps values by index. The nodes stay where they are, and only their values move between them.
 */
#include "core/FloatLinkedListQuickSort.h"

#include "core/FloatLinkedList.h"
#include "core/QuickSort.h"

namespace {

// Values reached by index through the list (a walk from first per access).
struct ListItems {
    FloatLinkedList* list;
    float get(int i) const { return list->getFloat(i); }
    // The value at i is kept first because setFloat overwrites it. This costs four indexed walks
    // from first.
    void swap(int i, int j) {
        float kept = list->getFloat(i);
        list->setFloat(list->getFloat(j), i);
        list->setFloat(kept, j);
    }
};

}  // namespace

void FloatLinkedListQuickSort::sortSmallestOrder(FloatLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](float x, float y) { return x < y; });
}

void FloatLinkedListQuickSort::sortLargestOrder(FloatLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](float x, float y) { return x > y; });
}
