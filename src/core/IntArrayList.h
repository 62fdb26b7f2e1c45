#pragma once

#include "core/ValueArrayList.h"

// IntArrayList: a fixed-size array of 32-bit ints on the C heap, addressed by
// index. Reads outside 0 ... size-1 give 0, writes there are ignored.
class IntArrayList : public ValueArrayList<int> {
public:
    using ValueArrayList<int>::ValueArrayList; // empty, or n zeros (n <= 0: empty)

    int getInt(int i) const { return valueOr(i, 0); }            // value at i; 0 outside the array
    void setInt(int v, int i) { setValue(v, i); }                // value first, index second
    int getInt() const { return getInt(internIndex); }           // value at the cursor
    void setInt(int v) { setInt(v, internIndex); }               // store at the cursor
    void removeInt(int i) { removeAt(i); }                       // removes the value at i
    IntArrayList* clone() const { return copy<IntArrayList>(); } // caller owns it
};
