#pragma once

#include "core/ValueArrayList.h"

// FloatArrayList: a fixed-size array of 32-bit floats on the C heap, addressed
// by index. Reads outside 0 ... size-1 give 0.0, writes there are ignored.
class FloatArrayList : public ValueArrayList<float> {
public:
    using ValueArrayList<float>::ValueArrayList; // empty, or n zeros (n <= 0: empty)

    float getFloat(int i) const { return valueOr(i, 0.0f); }         // value at i; 0.0 outside the array
    void setFloat(float v, int i) { setValue(v, i); }                // value first, index second
    float getFloat() const { return getFloat(internIndex); }         // value at the cursor
    void setFloat(float v) { setFloat(v, internIndex); }             // store at the cursor
    void removeFloat(int i) { removeAt(i); }                         // removes the value at i
    FloatArrayList* clone() const { return copy<FloatArrayList>(); } // caller owns it
};
