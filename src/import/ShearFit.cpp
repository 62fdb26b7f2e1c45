// The turn and the scales along its axes nearest a sheared node's matrix, by least squares.
#include "import/ShearFit.h"

#include <algorithm>
#include <cstring>

#include <assimp/types.h>

// The rotation nearest a 3x3 matrix (the orthogonal factor of its polar
// decomposition, by Newton's iteration X = (X + X^-T) / 2); columns made
// orthonormal one after the other when the matrix is flat or mirrors.
void ShearFit::nearestRotation(const double m[3][3], double r[3][3]) {
    double x[3][3];
    std::memcpy(x, m, sizeof x);
    for (int step = 0; step < 30; step++) {
        const double det = x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
                           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
                           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
        if (!(det > 1e-12))
            break;
        double next[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                // (X^-T)[i][j] = cofactor(i, j) / det
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                const double cofactor = x[i1][j1] * x[i2][j2] - x[i1][j2] * x[i2][j1];
                next[i][j] = 0.5 * (x[i][j] + cofactor / det);
            }
        std::memcpy(x, next, sizeof x);
    }
    aiVector3D axes[3];
    for (int c = 0; c < 3; c++)
        axes[c] = aiVector3D(float(x[0][c]), float(x[1][c]), float(x[2][c]));
    axes[0].Normalize();
    axes[1] = axes[1] - axes[0] * (axes[1] * axes[0]);
    axes[1].Normalize();
    if (!(axes[0].SquareLength() > 0.5f) || !(axes[1].SquareLength() > 0.5f)) {
        axes[0] = aiVector3D(1, 0, 0);
        axes[1] = aiVector3D(0, 1, 0);
    }
    axes[2] = axes[0] ^ axes[1];
    for (int c = 0; c < 3; c++) {
        r[0][c] = axes[c].x;
        r[1][c] = axes[c].y;
        r[2][c] = axes[c].z;
    }
}

// The turn R and the scales D along the turned axes for which R D carries the
// mesh's vertices nearest to where M carries them, in least squares: with W
// the mesh's spread along its axes, ||(M - R D) W|| is made small by turns
// (R: the rotation nearest M W^2 D) and scales (D: the diagonal of R^T M) in
// alternation. Exact when M has no shear.
void ShearFit::fitTurnAndScale(const double m[3][3], const double spread[3], double r[3][3], double d[3]) {
    const double widest = std::max({spread[0], spread[1], spread[2], 1e-12});
    double weight[3];
    for (int k = 0; k < 3; k++)
        weight[k] = std::max(spread[k] * spread[k], 1e-6 * widest * widest);
    for (int k = 0; k < 3; k++)
        d[k] = 1.0;
    for (int round = 0; round < 12; round++) {
        double target[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                target[i][j] = m[i][j] * weight[j] * d[j];
        nearestRotation(target, r);
        for (int c = 0; c < 3; c++) {
            d[c] = 0.0;
            for (int k = 0; k < 3; k++)
                d[c] += r[k][c] * m[k][c];
        }
    }
}
