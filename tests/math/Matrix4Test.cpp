// Tests of Matrix4: identity, products in order, parent products and inverses worked by hand.
#include "math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// p * m for the row vector (x, y, z, 1).
void transformPoint(const float m[4][4], float x, float y, float z, float out[3]) {
    // Row-vector convention: (x, y, z, 1) times m, translation in row 3. Column 3 is never read,
    // and no division by w takes place.
    for (int c = 0; c < 3; c++)
        out[c] = x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c];
}

void makeTranslation(float m[4][4], float x, float y, float z) {
    // Clearing gives the identity, so only row 3 then needs the offsets.
    Matrix4::clear4x4Matrix(m);
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

// Each mismatch reports its own element; a tolerance of 0 demands exact equality.
void expectMatrixEq(const float expected[4][4], const float actual[4][4], float tolerance) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(expected[r][c], actual[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

} // namespace

TEST(Matrix4, clearGivesIdentityAndCopyCopiesAll) {
    float m[4][4];
    // Values 7 to 22 are all distinct, so a copy that swaps or skips an element fails.
    for (int i = 0; i < 16; i++)
        m[i / 4][i % 4] = 7.0f + i;
    float copy[4][4];
    Matrix4::copy4x4Matrix(m, copy);
    expectMatrixEq(m, copy, 0.0f);
    Matrix4::clear4x4Matrix(m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, m[r][c]);
}

TEST(Matrix4, productAppliesLeftOperandFirst) {
    // Translate by (1, 0, 0), then scale by 2: the origin lands on (2, 0, 0);
    // the other order would leave it at (1, 0, 0).
    float translate[4][4], scale[4][4], product[4][4];
    makeTranslation(translate, 1.0f, 0.0f, 0.0f);
    Matrix4::clear4x4Matrix(scale);
    scale[0][0] = scale[1][1] = scale[2][2] = 2.0f;
    // With row vectors p * (T * S) = (p * T) * S, so the left operand acts on the point first.
    Matrix4::mul4x4Matrix(translate, scale, product);
    float p[3];
    transformPoint(product, 0.0f, 0.0f, 0.0f, p);
    // The origin translates to (1, 0, 0), then scaling by 2 gives (2, 0, 0).
    EXPECT_FLOAT_EQ(2.0f, p[0]);
    EXPECT_FLOAT_EQ(0.0f, p[1]);
    EXPECT_FLOAT_EQ(0.0f, p[2]);
}

TEST(Matrix4, parentProductsMatchFullProductForAffineMatricesAndMayAlias) {
    // Two affine matrices with rotation, scale and translation; column 3 is (0, 0, 0, 1).
    const float a[4][4] = {
        {0.0f, 1.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f, 0.0f}, {1.0f, 2.0f, 3.0f, 1.0f}};
    const float b[4][4] = {
        {1.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 1.0f, 0.0f}, {-4.0f, 5.0f, 6.0f, 1.0f}};
    float full[4][4], parent[4][4];
    Matrix4::mul4x4Matrix(a, b, full);
    Matrix4::mul4x4MatrixParent(a, b, parent);
    // For matrices whose column 3 is (0, 0, 0, 1) the parent product must agree with the full
    // product to 1e-6.
    expectMatrixEq(full, parent, 1e-6f);
    // by hand: row 3 = (1, 2, 3, 1) * b = (1 - 1.5 - 4, 2 + 5, 0.5 + 3 + 6)
    EXPECT_FLOAT_EQ(-4.5f, parent[3][0]);
    EXPECT_FLOAT_EQ(7.0f, parent[3][1]);
    EXPECT_FLOAT_EQ(9.5f, parent[3][2]);

    float aliasA[4][4], aliasB[4][4];
    Matrix4::copy4x4Matrix(a, aliasA);
    Matrix4::copy4x4Matrix(b, aliasB);
    // The output is the same array as the first input, and in the next call as the second. The
    // results pass only if every input element is read before the output overwrites it.
    Matrix4::mul4x4MatrixParent(aliasA, b, aliasA);
    Matrix4::mul4x4MatrixParent(a, aliasB, aliasB);
    expectMatrixEq(full, aliasA, 1e-6f);
    expectMatrixEq(full, aliasB, 1e-6f);
}

TEST(Matrix4, inverseOfScaleAndTranslationByHand) {
    float m[4][4];
    makeTranslation(m, 1.0f, 2.0f, 3.0f);
    m[0][0] = 2.0f;
    m[1][1] = 4.0f;
    m[2][2] = 5.0f;
    // The inverse is written in place. Diagonal 2, 4, 5 inverts to 0.5, 0.25, 0.2, and row 3
    // becomes -(1 / 2, 2 / 4, 3 / 5) = (-0.5, -0.5, -0.6).
    Matrix4::inverse4x4Matrix(m);
    const float expected[4][4] = {
        {0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.2f, 0.0f}, {-0.5f, -0.5f, -0.6f, 1.0f}};
    expectMatrixEq(expected, m, 1e-6f);
}

TEST(Matrix4, inverseTimesMatrixIsIdentity) {
    // The upper block is a rotation about z with cosine 0.6 and sine 0.8, which keeps unit length,
    // plus a z scale of 2 and a translation.
    const float m[4][4] = {
        {0.6f, 0.8f, 0.0f, 0.0f}, {-0.8f, 0.6f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f, 0.0f}, {3.0f, -1.0f, 7.0f, 1.0f}};
    float inverse[4][4], product[4][4], identity[4][4];
    Matrix4::copy4x4Matrix(m, inverse);
    Matrix4::inverse4x4Matrix(inverse);
    Matrix4::mul4x4Matrix(m, inverse, product);
    Matrix4::clear4x4Matrix(identity);
    // The looser 1e-5 tolerance absorbs rounding from the inverse followed by a product.
    expectMatrixEq(identity, product, 1e-5f);
}

TEST(Matrix4, inverseLeavesSingularMatrixUnchanged) {
    // In every case the inverse must leave the matrix exactly as it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float diagonal; // first three diagonal entries
        bool zeroRow;   // row 1 all zero
        float corner;   // m[0][1]
        const char* why;
    };
    const Case cases[] = {
        {2.0f, true, 0.0f, "a zero row: determinant exactly 0"},
        {1e-13f, false, 0.0f, "determinant 1e-39 is not zero but its reciprocal is infinite"},
        {1.0f, false, nan, "a NaN element makes the determinant NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        float m[4][4];
        makeTranslation(m, 1.0f, 2.0f, 3.0f);
        m[0][0] = m[1][1] = m[2][2] = c.diagonal;
        m[0][1] = c.corner;
        if (c.zeroRow)
            m[1][0] = m[1][1] = m[1][2] = m[1][3] = 0.0f;
        float before[4][4];
        Matrix4::copy4x4Matrix(m, before);
        Matrix4::inverse4x4Matrix(m);
        for (int r = 0; r < 4; r++)
            for (int col = 0; col < 4; col++) {
                // NaN never equals itself, so a NaN element is checked with isnan instead of
                // EXPECT_EQ.
                if (std::isnan(before[r][col]))
                    EXPECT_TRUE(std::isnan(m[r][col]));
                else
                    EXPECT_EQ(before[r][col], m[r][col]) << "[" << r << "][" << col << "]";
            }
    }
}
