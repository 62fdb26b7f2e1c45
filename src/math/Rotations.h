#pragma once

// Rotations: builds the elementary rotation and translation matrices of an item from its
// angles (degrees, converted with 3.14/180) and transforms whole vertex arrays.
// Heading turns about Y, pitch about X, bank about Z; callers chain bank * pitch * heading.
class Rotations {
public:
    static const double kDegreesToRadians; // 3.14 / 180, not pi / 180

    // angles in radians; writes only the four rotation entries of each matrix
    static void calcAngleToXYZMatrix(float mZ[4][4], float mY[4][4], float mX[4][4], float angleZ, float angleY,
                                     float angleX);
    // pieces of an object/light/bone: bank (mZ), heading (mY), pitch (mX), T(-pivot), T(position)
    static void makeSceneNodeMatrix(float heading, float pitch, float bank, float pivotX, float pivotY, float pivotZ,
                                    float x, float y, float z, float mZ[4][4], float mY[4][4], float mX[4][4],
                                    float mPivot[4][4], float mPosition[4][4]);
    // the rotation pieces alone
    static void makeSceneNodeMatrix(float heading, float pitch, float bank, float mZ[4][4], float mY[4][4],
                                    float mX[4][4]);
    // camera pieces: negated angles and T(-position), so the chain gives the inverse; mExtra = identity
    static void makeCameraMatrix(float heading, float pitch, float bank, float x, float y, float z, float mZ[4][4],
                                 float mY[4][4], float mX[4][4], float mPosition[4][4], float mExtra[4][4]);
    // out[i] = (in[i], 1) * m for i below count; every array holds at least count values
    static void calculateRotation(const float m[4][4], int count, const float* inX, const float* inY, const float* inZ,
                                  float* outX, float* outY, float* outZ);
};
