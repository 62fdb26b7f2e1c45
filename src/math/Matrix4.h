#pragma once

// Matrix4: stateless 4x4 matrix helpers. A matrix is float[4][4], row-major; points are
// row vectors (p * M) with the translation in row 3, and A * B applies A first.
class Matrix4 {
public:
    static void clear4x4Matrix(float m[4][4]);                         // m = identity
    static void copy4x4Matrix(const float src[4][4], float dst[4][4]); // dst = src
    static void mul4x4Matrix(const float a[4][4], const float b[4][4],
                             float dst[4][4]); // dst = a*b; dst may alias a or b
    static void mul4x4MatrixParent(const float a[4][4], const float b[4][4],
                                   float dst[4][4]); // affine a*b; dst may alias
    static void inverse4x4Matrix(float m[4][4]);     // in place; unchanged when singular
};
