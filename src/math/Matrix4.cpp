// Matrix4: products, inverses and point transforms of row-major 4x4 matrices.
#include "math/Matrix4.h"

#include <cmath>

void Matrix4::clear4x4Matrix(float m[4][4]) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = (r == c) ? 1.0f : 0.0f;
}

void Matrix4::copy4x4Matrix(const float src[4][4], float dst[4][4]) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            dst[r][c] = src[r][c];
}

void Matrix4::mul4x4Matrix(const float a[4][4], const float b[4][4], float dst[4][4]) {
    // Formed in a local so that dst may be one of the operands.
    float product[4][4];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum += a[r][k] * b[k][c];
            product[r][c] = sum;
        }
    }
    copy4x4Matrix(product, dst);
}

void Matrix4::mul4x4MatrixParent(const float a[4][4], const float b[4][4], float dst[4][4]) {
    // Affine product: 3x3 blocks multiply, a's translation row is carried through b.
    // Every input is read before dst is written, so dst may alias a or b.
    float product[4][4];
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
        product[r][3] = 0.0f;
    }
    for (int c = 0; c < 3; c++)
        product[3][c] = a[3][0] * b[0][c] + a[3][1] * b[1][c] + a[3][2] * b[2][c] + a[3][3] * b[3][c];
    product[3][3] = a[3][3] * b[3][3];
    copy4x4Matrix(product, dst);
}

// Determinant of the 3x3 minor of m that leaves out row skipRow and column skipCol.
static float minor3x3(const float m[4][4], int skipRow, int skipCol) {
    int rows[3];
    int cols[3];
    for (int i = 0, r = 0; i < 4; i++)
        if (i != skipRow)
            rows[r++] = i;
    for (int i = 0, c = 0; i < 4; i++)
        if (i != skipCol)
            cols[c++] = i;
    const float a = m[rows[0]][cols[0]], b = m[rows[0]][cols[1]], c = m[rows[0]][cols[2]];
    const float d = m[rows[1]][cols[0]], e = m[rows[1]][cols[1]], f = m[rows[1]][cols[2]];
    const float g = m[rows[2]][cols[0]], h = m[rows[2]][cols[1]], i = m[rows[2]][cols[2]];
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

void Matrix4::inverse4x4Matrix(float m[4][4]) {
    float cofactor[4][4];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            cofactor[r][c] = (((r + c) & 1) ? -1.0f : 1.0f) * minor3x3(m, r, c);

    float determinant = 0.0f;
    for (int c = 0; c < 4; c++)
        determinant += m[0][c] * cofactor[0][c];

    // Mended: only an exact zero determinant used to be rejected; a tiny one gave an
    // infinite reciprocal and a matrix of infinities and NaN. The matrix is now left as
    // it is whenever the reciprocal is not finite. Pinned by MatrixTest.inverse*.
    const float reciprocal = 1.0f / determinant;
    if (determinant == 0.0f || !std::isfinite(reciprocal))
        return;

    // The inverse is the transposed cofactor matrix (the adjugate) over the determinant.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = cofactor[c][r] * reciprocal;
}
