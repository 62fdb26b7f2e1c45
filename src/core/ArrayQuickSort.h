#ifndef DEMOPLAY_CORE_ARRAYQUICKSORT_H
#define DEMOPLAY_CORE_ARRAYQUICKSORT_H

class String;

// ArrayQuickSort: in-place quicksorts of plain arrays between the inclusive
// bounds lo and hi (pivot a[hi]). String arrays are ordered by the value of
// their digit texts (StringTools::isStringValueSmaller/Larger).
class ArrayQuickSort {
public:
    static void sortSmallestOrder(int* a, int lo, int hi);              // ascending
    static void sortLargestOrder(int* a, int lo, int hi);               // descending
    static void sortSmallestOrder(float* a, int lo, int hi);            // ascending
    static void sortLargestOrder(float* a, int lo, int hi);             // descending
    static void sortSmallestStringOrder(String** a, int lo, int hi);    // ascending by digit value
    static void sortLargestStringOrder(String** a, int lo, int hi);     // descending by digit value
};

#endif
