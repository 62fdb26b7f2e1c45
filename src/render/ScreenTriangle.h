#pragma once

// ScreenTriangle: one screen-space triangle handed from the clipper to a texture mapper.
// The clipper projects into a scratch record; the batch keeps a copy of each in drawing order for the fill threads.
class ScreenTriangle {
public:
    void setTexture(const unsigned int* texels, int width,
                    int height); // texture, row width and texel count; no texels when null or a size <= 0

    float x1, y1, z1;            // vertex 1: screen x (0 = left), screen y (0 = bottom), camera depth (> 0)
    float x2, y2, z2;            // vertex 2
    float x3, y3, z3;            // vertex 3
    float u1, v1;                // vertex 1 texture coordinates in texels
    float u2, v2;                // vertex 2
    float u3, v3;                // vertex 3
    const unsigned int* texture; // texels 0x00RRGGBB, row-major; set by the object drawing before each clip
    unsigned int textureTexels;  // number of texels behind `texture`; 0 = none, the triangle is not drawn
    unsigned int textureWidth;   // texels per texture row
};
