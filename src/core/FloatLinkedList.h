#pragma once

#include "core/FloatArrayList.h"
#include "core/ValueLinkedList.h"

// One value of a FloatLinkedList.
struct FloatElement : ValueElement<float, FloatElement> {};

// FloatLinkedList: a doubly linked list of floats. A read at or past count
// gives -1.0; unlike the int list, a negative index reads the first value.
// Writes outside 0 ... count-1 are ignored.
class FloatLinkedList : public ValueLinkedList<float, FloatElement> {
public:
    float getFloat(int i) const { return valueOr(i < 0 && count > 0 ? 0 : i, -1.0f); }
    void setFloat(float v, int i) { setValue(v, i); } // value first, index second
    bool removeFloat(int i) { return removeAt(i); }   // false when there is no element at i
    void removeAllFloats() { removeAll(); }           // empties the list
    FloatArrayList* clone() const { return copyToArray<FloatArrayList>(); } // caller owns it
};
