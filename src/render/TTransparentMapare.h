#pragma once

class TPolytri;

// TTransparentMapare: the perspective mapper with a fixed blend, about 47 % texel over 53 % of the pixel
// already drawn (30583 / 65536 per 8-bit channel), and a depth write like the opaque mapper.
class TTransparentMapare {
public:

    void bindTarget(unsigned int* pixels, float* depth, int width, int height); // sets pixels, depth, width, lastRow = height - 1; every row drawn
    // Draw only the screen rows y with (y / rows) % count == index; every row's edges are stepped as before.
    void setBands(int rows, int count, int index);
    void drawtpolyperspsubtri(TPolytri* t);             // blends t (its texture as in TMapare); nothing when it fits in one row or one column
    int drawtpolyperspsubtriseg(int yStart, int yEnd);  // fills rows yStart ... yEnd - 1 from the edge state, advances it; returns yEnd
    void swapFloat(float* a, float* b);                 // exchanges two floats (the vertex sort)

    static unsigned int blend(unsigned int texel, unsigned int pixel); // the per-channel blend; top byte of the result is 0

    unsigned int* pixels;                               // pixel buffer, width x (height + 2) words, row 0 at the top
    float* depth;                                       // depth buffer, same layout, camera-space z per pixel
    int width;                                          // pixels per row
    int lastRow;                                        // height - 1: screen row y lands in buffer row lastRow - y
    float dIzDx, dUzDx, dVzDx;                          // change of 1/z, u/z, v/z per pixel in x
    float dIzDy, dUzDy, dVzDy;                          // change of 1/z, u/z, v/z per row in y
    float xLeft, xRight;                                // current left and right edge x (shifted by +0.5)
    float izLeft, uzLeft, vzLeft;                       // 1/z, u/z, v/z on the left edge at the current row
    float dxLeft, dxRight;                              // change of the edge x per row
    float dIzLeft, dUzLeft, dVzLeft;                    // change of the left-edge 1/z, u/z, v/z per row
    int bandRows, bandCount, band;                      // rows drawn (setBands); bandCount 1: all of them
    const unsigned int* texture;                        // texture of the current triangle, taken from it
    unsigned int textureWidth;                          // its texels per row, from the triangle
    unsigned int textureTexels;                         // its texel count, from the triangle; indices are kept below it
};
