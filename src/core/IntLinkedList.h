#pragma once

#include "core/IntArrayList.h"
#include "core/ValueLinkedList.h"

// One value of an IntLinkedList.
struct IntElement : ValueElement<int, IntElement> {};

// IntLinkedList: a doubly linked list of ints. Reads outside 0 ... count-1
// give -1, writes there are ignored.
class IntLinkedList : public ValueLinkedList<int, IntElement> {
public:
    int getInt(int i) const { return valueOr(i, -1); }                  // value at i; -1 outside the list
    void setInt(int v, int i) { setValue(v, i); }                       // value first, index second
    bool removeInt(int i) { return removeAt(i); }                       // false when there is no element at i
    void removeAllInts() { removeAll(); }                               // empties the list
    IntArrayList* clone() const { return copyToArray<IntArrayList>(); } // caller owns it
};
