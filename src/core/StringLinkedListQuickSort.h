#ifndef DEMOPLAY_CORE_STRINGLINKEDLISTQUICKSORT_H
#define DEMOPLAY_CORE_STRINGLINKEDLISTQUICKSORT_H

class StringLinkedList;

// StringLinkedListQuickSort: quicksort of list[lo ... hi] (inclusive) by the
// value of the digit texts, exchanging texts between elements.
class StringLinkedListQuickSort {
public:
    static void sortSmallestOrder(StringLinkedList* list, int lo, int hi);  // ascending by digit value
    static void sortLargestOrder(StringLinkedList* list, int lo, int hi);   // descending by digit value
};

#endif
