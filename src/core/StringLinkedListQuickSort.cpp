/*
 * Sorts a range of a StringLinkedList by handing quickSortRange an index adapter over the list and
 * a comparison by digit-text value. The descending sort passes the same comparison with its
 * arguments swapped.
 */
#include "core/StringLinkedListQuickSort.h"

#include "core/QuickSort.h"
#include "core/StringLinkedList.h"
#include "core/StringTools.h"

namespace {

// Texts reached by index through the list (a walk from first per access).
struct ListItems {
    StringLinkedList* list;
    String get(int i) const { return list->getString(i); }
    // Exchanges texts through copies, so elements stay where they are, and each get or set walks
    // the list from first.
    void swap(int i, int j) {
        String kept = list->getString(i);
        list->setString(list->getString(j), i);
        list->setString(kept, j);
    }
};

bool valueSmaller(const String& a, const String& b) {
    return StringTools::isStringValueSmaller(a.getBuffer(), a.getLength(), b.getBuffer(), b.getLength());
}

}  // namespace

void StringLinkedListQuickSort::sortSmallestOrder(StringLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](const String& x, const String& y) { return valueSmaller(x, y); });
}

void StringLinkedListQuickSort::sortLargestOrder(StringLinkedList* list, int lo, int hi) {
    ListItems items{list};
    quickSortRange(items, lo, hi, [](const String& x, const String& y) { return valueSmaller(y, x); });
}
