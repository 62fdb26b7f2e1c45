#ifndef DEMOPLAY_MATH_MATRIS_H
#define DEMOPLAY_MATH_MATRIS_H

// Matris: stateless 4x4 matrix helpers. A matrix is float[4][4], row-major; points are
// row vectors (p * M) with the translation in row 3, and A * B applies A first.
class Matris {
public:
    static void clear4x4Matris(float m[4][4]);                         // m = identity
    static void copy4x4Matris(const float src[4][4], float dst[4][4]); // dst = src
    static void mul4x4Matris(const float a[4][4], const float b[4][4],
                             float dst[4][4]); // dst = a*b; dst may alias a or b
    static void mul4x4MatrisParent(const float a[4][4], const float b[4][4],
                                   float dst[4][4]); // affine a*b; dst may alias
    static void mul4x4MatrisParentCamera(const float a[4][4], const float b[4][4], float dst[4][4]); // same as Parent
    static void inverse4x4Matris(float m[4][4]); // in place; unchanged when singular
};

#endif
