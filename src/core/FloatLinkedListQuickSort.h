#ifndef DEMOPLAY_CORE_FLOATLINKEDLISTQUICKSORT_H
#define DEMOPLAY_CORE_FLOATLINKEDLISTQUICKSORT_H

class FloatLinkedList;

// FloatLinkedListQuickSort: quicksort of list[lo ... hi] (inclusive) that
// exchanges values between elements through getFloat/setFloat.
class FloatLinkedListQuickSort {
public:
    static void sortSmallestOrder(FloatLinkedList* list, int lo, int hi);  // ascending
    static void sortLargestOrder(FloatLinkedList* list, int lo, int hi);   // descending
};

#endif
