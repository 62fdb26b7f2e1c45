// Tests of Rotations: the piece matrices against their table, and camera pieces as the inverse of object pieces.
#include "math/Rotations.h"

#include "math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row vector (x, y, z, 1) times m, the same convention as the Matrix4 tests.
void transformPoint(const float m[4][4], float x, float y, float z, float out[3]) {
    for (int c = 0; c < 3; c++)
        out[c] = x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c];
}

// bank * pitch * heading, the order in which items are rotated
void chainZXY(const float mZ[4][4], const float mX[4][4], const float mY[4][4], float out[4][4]) {
    float zx[4][4];
    Matrix4::mul4x4Matrix(mZ, mX, zx);
    // With row vectors, mZ acts on the point first, then mX, then mY.
    Matrix4::mul4x4Matrix(zx, mY, out);
}

} // namespace

TEST(Rotations, heading90TurnsXAxisWith314Radians) {
    float mZ[4][4], mY[4][4], mX[4][4], pivot[4][4], position[4][4], chain[4][4];
    // The first angle is set to 90; pivot and position are zero, so only the rotation pieces move
    // the point.
    Rotations::makeSceneNodeMatrix(90.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, mZ, mY, mX, pivot, position);
    chainZXY(mZ, mX, mY, chain);
    float p[3];
    transformPoint(chain, 1.0f, 0.0f, 0.0f, p);
    // (cos 1.57, 0, -sin 1.57): not (0, 0, -1), because the factor is 3.14 / 180
    EXPECT_NEAR(0.000796f, p[0], 1e-6f);
    // The x result must stay positive: 1.57 radians falls short of a quarter turn, where true pi
    // would bring x to about zero.
    EXPECT_GT(p[0], 0.0007f);
    EXPECT_FLOAT_EQ(0.0f, p[1]);
    EXPECT_NEAR(-0.9999997f, p[2], 1e-7f);
}

TEST(Rotations, pieceMatricesFollowTheTable) {
    // angle 30 degrees -> 30 * 3.14 / 180 radians
    const double a = 30.0 * 3.14 / 180.0;
    const float c = (float)std::cos(a), s = (float)std::sin(a);
    float mZ[4][4], mY[4][4], mX[4][4], pivot[4][4], position[4][4];
    // The three angles are 30; (1, 2, 3) lands negated in the pivot's row 3 and (4, 5, 6)
    // unchanged in the position's row 3.
    Rotations::makeSceneNodeMatrix(30.0f, 30.0f, 30.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, mZ, mY, mX, pivot,
                                   position);
    EXPECT_FLOAT_EQ(c, mZ[0][0]);
    EXPECT_FLOAT_EQ(s, mZ[0][1]);
    EXPECT_FLOAT_EQ(-s, mZ[1][0]);
    EXPECT_FLOAT_EQ(c, mZ[1][1]);
    EXPECT_FLOAT_EQ(c, mY[0][0]);
    EXPECT_FLOAT_EQ(-s, mY[0][2]);
    EXPECT_FLOAT_EQ(s, mY[2][0]);
    EXPECT_FLOAT_EQ(c, mY[2][2]);
    EXPECT_FLOAT_EQ(c, mX[1][1]);
    EXPECT_FLOAT_EQ(s, mX[1][2]);
    EXPECT_FLOAT_EQ(-s, mX[2][1]);
    EXPECT_FLOAT_EQ(c, mX[2][2]);
    // Each piece keeps 1 on the diagonal entry of its own axis.
    EXPECT_FLOAT_EQ(1.0f, mZ[2][2]);
    EXPECT_FLOAT_EQ(1.0f, mY[1][1]);
    EXPECT_FLOAT_EQ(1.0f, mX[0][0]);
    const float pivotRow[3] = {-1.0f, -2.0f, -3.0f};
    const float positionRow[3] = {4.0f, 5.0f, 6.0f};
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(pivotRow[k], pivot[3][k]);
        EXPECT_FLOAT_EQ(positionRow[k], position[3][k]);
        EXPECT_FLOAT_EQ(1.0f, pivot[k][k]);
        EXPECT_FLOAT_EQ(1.0f, position[k][k]);
    }
}

TEST(Rotations, calcAngleTouchesOnlyTheRotationEntries) {
    float mZ[4][4], mY[4][4], mX[4][4];
    // Every entry starts at 7, so any entry the call writes, even with the 0 or 1 of a zero angle,
    // stops being 7.
    for (int i = 0; i < 16; i++)
        mZ[i / 4][i % 4] = mY[i / 4][i % 4] = mX[i / 4][i % 4] = 7.0f;
    Rotations::calcAngleToXYZMatrix(mZ, mY, mX, 0.0f, 0.0f, 0.0f);
    int untouched = 0;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            untouched += (mZ[r][c] == 7.0f) + (mY[r][c] == 7.0f) + (mX[r][c] == 7.0f);
    // Each matrix keeps 12 of its 16 entries, the 4 written being its 2 x 2 rotation block. The
    // axis diagonal entry stays 7, so callers must set it themselves.
    EXPECT_EQ(3 * 12, untouched);
}

TEST(Rotations, cameraPiecesAreTheInverseOfTheObjectPieces) {
    float oZ[4][4], oY[4][4], oX[4][4];
    float cZ[4][4], cY[4][4], cX[4][4], position[4][4], extra[4][4];
    // This overload takes only the three angles and fills only the rotation pieces.
    Rotations::makeSceneNodeMatrix(35.0f, -20.0f, 70.0f, oZ, oY, oX);
    Rotations::makeCameraMatrix(35.0f, -20.0f, 70.0f, 1.0f, -2.0f, 3.0f, cZ, cY, cX, position, extra);
    // Arrays of pointers let the three pieces be checked in one loop.
    const float(*object[3])[4] = {oZ, oY, oX};
    const float(*camera[3])[4] = {cZ, cY, cX};
    for (int m = 0; m < 3; m++)
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                EXPECT_FLOAT_EQ(object[m][r][c], camera[m][c][r]) << "piece " << m << " [" << r << "][" << c << "]";
    // The camera position row holds the negated position, (-1, 2, -3).
    EXPECT_FLOAT_EQ(-1.0f, position[3][0]);
    EXPECT_FLOAT_EQ(2.0f, position[3][1]);
    EXPECT_FLOAT_EQ(-3.0f, position[3][2]);
    float identity[4][4];
    Matrix4::clear4x4Matrix(identity);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(identity[r][c], extra[r][c]);
}

TEST(Rotations, calculateRotationTransformsEveryVertex) {
    // These points are used first with the identity and then with the turn matrix below.
    const float points[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, -1.0f}, {3.0f, -4.0f, 5.0f}};
    float inX[3], inY[3], inZ[3], outX[3], outY[3], outZ[3];
    for (int i = 0; i < 3; i++) {
        inX[i] = points[i][0];
        inY[i] = points[i][1];
        inZ[i] = points[i][2];
    }
    float m[4][4];
    Matrix4::clear4x4Matrix(m);
    Rotations::calculateRotation(m, 3, inX, inY, inZ, outX, outY, outZ);
    for (int i = 0; i < 3; i++) {
        // The identity must return each coordinate exactly.
        EXPECT_EQ(points[i][0], outX[i]);
        EXPECT_EQ(points[i][1], outY[i]);
        EXPECT_EQ(points[i][2], outZ[i]);
    }

    // x' = y + 10, y' = -x + 20, z' = 2z + 30 (a quarter turn about z, scale, move)
    const float turn[4][4] = {
        {0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f, 0.0f}, {10.0f, 20.0f, 30.0f, 1.0f}};
    // In row-vector form x' = x * 0 + y * 1 + 10 = y + 10; for (3, -4, 5) the result is (6, 17,
    // 40).
    Rotations::calculateRotation(turn, 3, inX, inY, inZ, outX, outY, outZ);
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(points[i][1] + 10.0f, outX[i]);
        EXPECT_FLOAT_EQ(-points[i][0] + 20.0f, outY[i]);
        EXPECT_FLOAT_EQ(2.0f * points[i][2] + 30.0f, outZ[i]);
    }
}

TEST(Rotations, calculateRotationWritesCountValuesOnly) {
    const float in[2] = {1.0f, 2.0f};
    float out[5] = {-9.0f, -9.0f, -9.0f, -9.0f, -9.0f};
    float m[4][4];
    Matrix4::clear4x4Matrix(m);
    // The same out array receives all three components. With the identity every component writes
    // the same value, so the aliasing cannot change the result.
    Rotations::calculateRotation(m, 2, in, in, in, out, out, out);
    EXPECT_EQ(2.0f, out[1]);
    // out[2] keeps its -9, so nothing past index count - 1 is written.
    EXPECT_EQ(-9.0f, out[2]);
}
