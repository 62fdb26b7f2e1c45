#pragma once

#include "render/MapperTarget.h"

class ScreenTriangle;

// OpaqueMapper: the perspective-correct texture mapper. Fills one screen triangle into the bound pixel and
// depth buffers, dividing u/z, v/z by 1/z per pixel, drawing a pixel only where it is strictly nearer.
class OpaqueMapper : public MapperTarget {
public:
    // Clears rows 0 ... height + 1 (the picture and the two slack rows): depth to farDepth, pixels to colour when clearPixels.
    static void clearBuffers(unsigned int* pixels, float* depth, int width, int height, unsigned int colour,
                             bool clearPixels, float farDepth);

    void drawTriangle(ScreenTriangle* t); // draws t with its texture (t->texture, t->textureWidth texels per row)
    int fillRows(int yStart,
                 int yEnd); // fills rows yStart ... yEnd - 1 from the edge state, advances it; returns yEnd
};
