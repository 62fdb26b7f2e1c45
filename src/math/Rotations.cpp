// Rotations: the heading, pitch, bank and translation matrices of an item, applied to vertex arrays.
#include "math/Rotations.h"

#include "math/Matrix4.h"

#include <cmath>

// The engine's data were authored against 3.14, not pi: keep it so that motions match.
const double Rotations::kDegreesToRadians = 3.14 / 180.0;

// Takes radians and writes only the four sine and cosine entries of each matrix, so both callers
// below first clear the matrices to identity; the other entries keep whatever they held.
void Rotations::calcAngleToXYZMatrix(float mZ[4][4], float mY[4][4], float mX[4][4], float angleZ, float angleY,
                                     float angleX) {
    const float cz = (float)std::cos((double)angleZ), sz = (float)std::sin((double)angleZ);
    const float cy = (float)std::cos((double)angleY), sy = (float)std::sin((double)angleY);
    const float cx = (float)std::cos((double)angleX), sx = (float)std::sin((double)angleX);

    // With row vectors, (1, 0, 0) * mZ gives (cz, sz, 0): a positive angle turns X toward Y.
    mZ[0][0] = cz;
    mZ[0][1] = sz;
    mZ[1][0] = -sz;
    mZ[1][1] = cz;

    // (1, 0, 0) * mY gives (cy, 0, -sy): a positive angle turns X toward -Z.
    mY[0][0] = cy;
    mY[0][2] = -sy;
    mY[2][0] = sy;
    mY[2][2] = cy;

    // (0, 1, 0) * mX gives (0, cx, sx): a positive angle turns Y toward Z.
    mX[1][1] = cx;
    mX[1][2] = sx;
    mX[2][1] = -sx;
    mX[2][2] = cx;
}

void Rotations::makeSceneNodeMatrix(float heading, float pitch, float bank, float pivotX, float pivotY, float pivotZ,
                                    float x, float y, float z, float mZ[4][4], float mY[4][4], float mX[4][4],
                                    float mPivot[4][4], float mPosition[4][4]) {
    Matrix4::clear4x4Matrix(mPivot);
    Matrix4::clear4x4Matrix(mPosition);
    // mPivot shifts the pivot to the origin so that the rotations turn about it; mPosition then
    // moves the item to its place.
    mPivot[3][0] = -pivotX;
    mPivot[3][1] = -pivotY;
    mPivot[3][2] = -pivotZ;
    mPosition[3][0] = x;
    mPosition[3][1] = y;
    mPosition[3][2] = z;
    makeSceneNodeMatrix(heading, pitch, bank, mZ, mY, mX);
}

void Rotations::makeSceneNodeMatrix(float heading, float pitch, float bank, float mZ[4][4], float mY[4][4],
                                    float mX[4][4]) {
    Matrix4::clear4x4Matrix(mZ);
    Matrix4::clear4x4Matrix(mY);
    Matrix4::clear4x4Matrix(mX);
    // Bank goes to Z, heading to Y and pitch to X. With the 3.14 factor, a heading of 90 gives
    // 1.57 radians, so its cosine is about 0.0008, not 0.
    calcAngleToXYZMatrix(mZ, mY, mX, (float)(bank * kDegreesToRadians), (float)(heading * kDegreesToRadians),
                         (float)(pitch * kDegreesToRadians));
}

void Rotations::makeCameraMatrix(float heading, float pitch, float bank, float x, float y, float z, float mZ[4][4],
                                 float mY[4][4], float mX[4][4], float mPosition[4][4], float mExtra[4][4]) {
    Matrix4::clear4x4Matrix(mZ);
    Matrix4::clear4x4Matrix(mY);
    Matrix4::clear4x4Matrix(mX);
    Matrix4::clear4x4Matrix(mPosition);
    Matrix4::clear4x4Matrix(mExtra);
    // The negated position and the negated angles below undo the camera's own placement.
    mPosition[3][0] = -x;
    mPosition[3][1] = -y;
    mPosition[3][2] = -z;
    // Negated angles turn the camera's rotation into its inverse.
    const double k = -kDegreesToRadians;
    calcAngleToXYZMatrix(mZ, mY, mX, (float)(bank * k), (float)(heading * k), (float)(pitch * k));
}

void Rotations::calculateRotation(const float m[4][4], int count, const float* ix, const float* iy, const float* iz,
                                  float* ox, float* oy, float* oz) {
    // Per vertex and frame: the twelve used entries are read once, then nine
    // multiplications and nine additions per vertex, no calls, no allocation.
    const float m00 = m[0][0], m01 = m[0][1], m02 = m[0][2];
    const float m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
    const float m20 = m[2][0], m21 = m[2][1], m22 = m[2][2];
    const float m30 = m[3][0], m31 = m[3][1], m32 = m[3][2];
    // Each vertex's x, y and z are read into locals before its outputs are written, so an output
    // array may be the same array as its input.
    for (int i = 0; i < count; i++) {
        const float x = ix[i], y = iy[i], z = iz[i];
        ox[i] = x * m00 + y * m10 + z * m20 + m30;
        oy[i] = x * m01 + y * m11 + z * m21 + m31;
        oz[i] = x * m02 + y * m12 + z * m22 + m32;
    }
}
