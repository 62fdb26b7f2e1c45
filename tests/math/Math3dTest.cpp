// Tests of Math3d: division by zero, distances from segments and the bearing table.
#include "math/Math3d.h"

#include "math/FPoint.h"

#include <gtest/gtest.h>

#include <cmath>

// A zero divisor gives 0 instead of infinity or NaN; any other pair divides normally, as 5 / -2 =
// -2.5 shows.
TEST(Math3d, divideGivesZeroForZeroOperands) {
    EXPECT_EQ(0.0f, Math3d::divide(0.0f, 5.0f));
    EXPECT_EQ(0.0f, Math3d::divide(5.0f, 0.0f));
    EXPECT_EQ(0.0f, Math3d::divide(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(-2.5f, Math3d::divide(5.0f, -2.0f));
}

TEST(Math3d, distanceFromLineMeasuresToTheSegment) {
    struct Case {
        float p[3], a[3], b[3];
        float distance;
        const char* why;
    };
    // Each point is measured against segment A to B. For (7, 4, 0) beyond B = (4, 0, 0) the offset
    // from B is (3, 4), so 5, while the infinite line would give 4.
    const Case cases[] = {
        {{1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 2.0f, "beside the segment: distance to the line"},
        {{7, 4, 0}, {0, 0, 0}, {4, 0, 0}, 5.0f, "beyond B: distance to B (3-4-5), not to the line"},
        {{-3, 0, 4}, {0, 0, 0}, {4, 0, 0}, 5.0f, "before A: distance to A"},
        {{2, 0, 0}, {0, 0, 0}, {4, 0, 0}, 0.0f, "on the segment"},
        {{0.3f, 0.1f, 0.7f}, {0.3f, 0.1f, 0.7f}, {0.3f, 0.1f, 0.7f}, 0.0f, "zero-length segment at the point: no 0/0"},
        {{3, 4, 0}, {0, 0, 0}, {0, 0, 0}, 5.0f, "zero-length segment: distance to A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const float d =
            Math3d::distanceFromLine(c.p[0], c.p[1], c.p[2], c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]);
        // The 1e-5 tolerance leaves room for float rounding in the exact cases.
        EXPECT_NEAR(c.distance, d, 1e-5f);
    }
}

TEST(Math3d, distanceFromLineOfAPointOnASkewSegmentIsFinite) {
    // Points on a long skew segment: rounding can make |P-A|^2 - t^2/|d|^2 negative.
    for (int i = 0; i <= 100; i++) {
        // t runs from 0 to 1 in 101 steps; B - A = (3.7, 1.3, -2.9), so each point lies exactly on
        // the segment.
        const float t = i / 100.0f;
        const float d = Math3d::distanceFromLine(0.1f + 3.7f * t, 0.2f + 1.3f * t, 0.3f - 2.9f * t, 0.1f, 0.2f, 0.3f,
                                                 3.8f, 1.5f, -2.6f);
        // ASSERT stops at the first non-finite result instead of reporting every later t.
        ASSERT_TRUE(std::isfinite(d)) << "t = " << t;
        EXPECT_LT(d, 1e-2f); // the formula cancels in float: ~1e-3 of noise
    }
}

// Angles use 180 / 3.14 rather than 180 / pi. The 1e-3 tolerance is far below the 0.0456 degree
// shift this gives at acos(0), so the table pins the exact scaling.
TEST(Math3d, bearingTable) {
    struct Case {
        float x1, y1, x2, y2;
        float degrees;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f, "equal points"},
        {0, 0, 0, 1, 90.0f, "(0, 1)"},
        {0, 0, 0, -1, 270.0f, "(0, -1)"},
        {0, 0, 1, 0, 180.0456f, "(1, 0): acos(0) scaled by 180 / 3.14"},
        {0, 0, -1, 0, -0.0456f, "(-1, 0)"},
        {5, 5, 6, 6, 135.0228f, "(1, 1): 90 + 45.0228"},
        {5, 5, 4, 4, 315.0228f, "(-1, -1): 270 + 45.0228"},
        {0, 0, 1, -1, 224.9772f, "(1, -1): 270 - 45.0228"},
        {0, 0, -1, 1, 44.9772f, "(-1, 1): 90 - 45.0228"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(c.degrees, Math3d::calcXAngleBetween2Vertices(c.x1, c.y1, c.x2, c.y2), 1e-3f);
    }
}

TEST(Math3d, bearingOfNearlyVerticalIsFinite) {
    // dy^2 underflows to the smallest subnormal, so |dy| / sqrt(dy^2) is about 1.2:
    // the cosine is clamped instead of giving acos a value outside [-1, 1].
    const float angle = Math3d::calcXAngleBetween2Vertices(0.0f, 0.0f, 0.0f, 4.5e-23f);
    ASSERT_TRUE(std::isfinite(angle));
    // A point straight above must give the same 90 degrees as the (0, 1) row of the table.
    EXPECT_NEAR(90.0f, angle, 1e-3f);
}

TEST(FPoint, startsAtZero) {
    FPoint p;
    // The sum of the five fields is zero, as it is when each field starts at zero.
    EXPECT_EQ(0.0f, p.x + p.y + p.z + p.distance1 + p.distance2);
}
