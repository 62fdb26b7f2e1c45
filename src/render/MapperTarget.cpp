#include "render/MapperTarget.h"

void MapperTarget::bindTarget(unsigned int* pixelBuffer, float* depthBuffer, int widthInPixels, int height) {
    pixels = pixelBuffer;
    depth = depthBuffer;
    width = widthInPixels;
    lastRow = height - 1;
    setBands(1, 1, 0);
}

void MapperTarget::setBands(int rows, int count, int index) {
    bandRows = rows > 0 ? rows : 1;
    bandCount = count > 0 ? count : 1;
    band = index;
}

void MapperTarget::swapFloat(float* a, float* b) {
    float keep = *a;
    *a = *b;
    *b = keep;
}
