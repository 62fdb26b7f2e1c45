#pragma once

#include "render/MapperTarget.h"

class ScreenTriangle;

// BlendMapper: the perspective mapper with a fixed blend, about 47 % texel over 53 % of the pixel
// already drawn (30583 / 65536 per 8-bit channel), and a depth write like the opaque mapper.
class BlendMapper : public MapperTarget {
public:
    void drawTriangle(
        ScreenTriangle*
            t); // blends t (its texture as in OpaqueMapper); nothing when it fits in one row or one column
    int fillRows(int yStart,
                 int yEnd); // fills rows yStart ... yEnd - 1 from the edge state, advances it; returns yEnd

    static unsigned int blend(unsigned int texel,
                              unsigned int pixel); // the per-channel blend; top byte of the result is 0
};
