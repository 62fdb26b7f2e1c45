#ifndef DEMOPLAY_CORE_QUICKSORT_H
#define DEMOPLAY_CORE_QUICKSORT_H

// quickSortRange: the quicksort behind every sort of the containers. Sorts
// items lo ... hi (inclusive) so that before(item, later item) never holds
// backwards. Items: get(i) returns a value, swap(i, j) exchanges two.
// Each pass takes item hi as pivot, scans from the left for an item that
// does not belong before it and from the right for one that does, exchanges
// them, and finally puts the pivot at its place p. The smaller side recurses
// and the larger one loops, so the depth stays logarithmic even on sorted
// input (the pivot at hi makes sorted input the worst case).
template <class Items, class Before>
void quickSortRange(Items& items, int lo, int hi, Before before) {
    while (lo < hi) {
        auto pivot = items.get(hi);
        int i = lo - 1;
        int j = hi;
        for (;;) {
            while (before(items.get(++i), pivot)) {
            }
            while (j > lo && before(pivot, items.get(--j))) {
            }
            if (i >= j) {
                break;
            }
            items.swap(i, j);
        }
        items.swap(i, hi);
        if (i - lo < hi - i) {
            quickSortRange(items, lo, i - 1, before);
            lo = i + 1;
        } else {
            quickSortRange(items, i + 1, hi, before);
            hi = i - 1;
        }
    }
}

#endif
