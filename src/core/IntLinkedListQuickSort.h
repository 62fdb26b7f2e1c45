#ifndef DEMOPLAY_CORE_INTLINKEDLISTQUICKSORT_H
#define DEMOPLAY_CORE_INTLINKEDLISTQUICKSORT_H

class IntLinkedList;

// IntLinkedListQuickSort: quicksort of list[lo ... hi] (inclusive) that
// exchanges values between elements through getInt/setInt.
class IntLinkedListQuickSort {
public:
    static void sortSmallestOrder(IntLinkedList* list, int lo, int hi);  // ascending
    static void sortLargestOrder(IntLinkedList* list, int lo, int hi);   // descending
};

#endif
