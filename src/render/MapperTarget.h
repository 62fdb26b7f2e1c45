#pragma once

// MapperTarget: what both perspective mappers (OpaqueMapper, BlendMapper) hold: the bound pixel and
// depth buffers, the band of rows drawn, the current triangle's texture and the edge and gradient state
// the triangle walk steps. The mappers differ only in how a span is filled.
class MapperTarget {
public:
    void bindTarget(unsigned int* pixels, float* depth, int width,
                    int height); // sets pixels, depth, width, lastRow = height - 1; every row drawn
    // Draw only the screen rows y with (y / rows) % count == index; every row's edges are stepped as before.
    void setBands(int rows, int count, int index);
    // The same with several bands of the count drawn: those whose bits are set in mask (count <= 64).
    void setBandMask(int rows, int count, unsigned long long mask);
    void swapFloat(float* a, float* b); // exchanges two floats (the vertex sort)

    unsigned int* pixels;            // pixel buffer, width x (height + 2) words, row 0 at the top
    float* depth;                    // depth buffer, same layout, camera-space z per pixel
    int width;                       // pixels per row
    int lastRow;                     // height - 1: screen row y lands in buffer row lastRow - y
    float dIzDx, dUzDx, dVzDx;       // change of 1/z, u/z, v/z per pixel in x
    float dIzDy, dUzDy, dVzDy;       // change of 1/z, u/z, v/z per row in y
    float xLeft, xRight;             // current left and right edge x (shifted by +0.5)
    float izLeft, uzLeft, vzLeft;    // 1/z, u/z, v/z on the left edge at the current row
    float dxLeft, dxRight;           // change of the edge x per row
    float dIzLeft, dUzLeft, dVzLeft; // change of the left-edge 1/z, u/z, v/z per row
    int bandRows, bandCount;         // rows drawn (setBands); bandCount 1: all of them
    unsigned long long bandMask;     // bands of the count drawn, bit k: band k
    const unsigned int* texture;     // texture of the current triangle, taken from it
    unsigned int textureWidth;       // its texels per row, from the triangle
    unsigned int textureTexels;      // its texel count, from the triangle; indices are kept below it
};
