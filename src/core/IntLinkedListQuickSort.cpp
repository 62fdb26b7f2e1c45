/*
 * Sorts a range of an IntLinkedList in place by giving quickSortRange an adapter that reads and
 * swaps values by index. The nodes are never relinked, and only their values change places.
 */
#include "core/IntLinkedListQuickSort.h"

#include "core/IntLinkedList.h"
#include "core/QuickSort.h"

namespace {

// Values reached by index through the list (a walk from first per access).
struct ListItems {
    IntLinkedList* list;
    int get(int i) const { return list->getInt(i); }
    // The value at i is saved before setInt overwrites it. Each of the four accesses walks the
    // list from first.
    void swap(int i, int j) {
        int kept = list->getInt(i);
        list->setInt(list->getInt(j), i);
        list->setInt(kept, j);
    }
};

}  // namespace

void IntLinkedListQuickSort::sortSmallestOrder(IntLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](int x, int y) { return x < y; });
}

void IntLinkedListQuickSort::sortLargestOrder(IntLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](int x, int y) { return x > y; });
}
