// MapperTarget: binding the buffers and texture, and the edge and gradient set-up both mappers share.
#include "render/MapperTarget.h"

void MapperTarget::bindTarget(unsigned int* pixelBuffer, float* depthBuffer, int widthInPixels, int height) {
    pixels = pixelBuffer;
    depth = depthBuffer;
    width = widthInPixels;
    lastRow = height - 1;
    setBands(1, 1, 0);
}

void MapperTarget::setBands(int rows, int count, int index) {
    setBandMask(rows, count, index >= 0 && index < 64 ? 1ull << index : 0);
}

void MapperTarget::setBandMask(int rows, int count, unsigned long long mask) {
    bandRows = rows > 0 ? rows : 1;
    bandCount = count > 0 && count <= 64 ? count : 1;
    bandMask = bandCount > 1 ? mask : ~0ull;
}

void MapperTarget::swapFloat(float* a, float* b) {
    float keep = *a;
    *a = *b;
    *b = keep;
}
