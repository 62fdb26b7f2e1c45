// Tests of Collision: triangle pairs and segment crossings worked by hand.
#include <gtest/gtest.h>

#include "math/FPoint.h"
#include "scene/Collision.h"

namespace {

struct Triangle {
    // Three corners of three floats each, passed as separate arrays to the functions under test.
    float a[3], b[3], c[3];
};

// The edges (2,0,0) and (0,2,0) cross to the unnormalised normal (0,0,4), which the distance
// comments below rely on.
const Triangle kFloor = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}; // in the plane z = 0

} // namespace

TEST(Collision, triTriIntersectMatchesHandWorkedCases) {
    struct Case {
        Triangle other;
        bool hit;
        const char* why;
    };
    // A plane test alone is not enough: the third case crosses z = 0 ten units away from the floor
    // triangle, so the overlap of the two intervals on the intersection line must reject it.
    const Case cases[] = {
        {{{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, {3, 0.5f, 0}}, true, "chain links: upright triangle through the floor"},
        {{{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}, false, "parallel, one unit above"},
        {{{10.5f, 0.5f, -1}, {10.5f, 0.5f, 1}, {13, 0.5f, 0}}, false, "crosses the plane beside the triangle"},
        {{{0.5f, 0.5f, 1}, {0.5f, 0.5f, 2}, {3, 0.5f, 1.5f}}, false, "all corners on one side"},
        // distances are n.p + d with the unnormalised normal (0, 0, 4): 4e-7 counts as 0, 4e-6 does not
        {{{0.5f, 0.5f, 1e-7f}, {0.5f, 0.5f, 1}, {1, 1.5f, 1}}, true, "a corner within 1e-6 touches the plane"},
        {{{0.5f, 0.5f, 1e-6f}, {0.5f, 0.5f, 1}, {1, 1.5f, 1}}, false, "a corner just above stays apart"},
        {{{0.2f, 0.2f, 0}, {1, 0.2f, 0}, {0.2f, 1, 0}}, false, "coplanar and overlapping: not handled, no hit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case runs with both argument orders, so the answer must not depend on which
        // triangle comes first.
        EXPECT_EQ(c.hit, Collision::tri_tri_intersect(kFloor.a, kFloor.b, kFloor.c, c.other.a, c.other.b, c.other.c));
        EXPECT_EQ(c.hit, Collision::tri_tri_intersect(c.other.a, c.other.b, c.other.c, kFloor.a, kFloor.b, kFloor.c));
    }
}

TEST(Collision, segmentThroughTriangleGivesTheCrossingPoint) {
    const float n[3] = {0, 0, 1};
    const float a[3] = {-1, -1, 0}, b[3] = {1, -1, 0}, c[3] = {0, 1, 0};
    const float p0[3] = {0, 0, 1}, p1[3] = {0, 0, -1};
    FPoint out;
    // The plane is passed as the normal n and offset d, here z = 0. Crossing at t = s0 / (s0 - s1)
    // = 1 / 2 gives the origin, which lies inside the triangle.
    ASSERT_TRUE(Collision::lineIntersectTriangleCalcPosition(n, 0.0f, a, b, c, p0, p1, &out));
    EXPECT_FLOAT_EQ(0.0f, out.x);
    EXPECT_FLOAT_EQ(0.0f, out.y);
    EXPECT_FLOAT_EQ(0.0f, out.z);
    EXPECT_FLOAT_EQ(-1.0f, out.distance1); // s1 = n.p1 - d
    EXPECT_FLOAT_EQ(1.0f, out.distance2);  // s0 = n.p0 - d

    const float a2[3] = {2, -1, 0}, b2[3] = {4, -1, 0}, c2[3] = {3, 1, 0}; // moved to x >= 2
    // The segment still crosses the plane at the origin, but the origin is now outside the moved
    // triangle, so no hit is reported.
    EXPECT_FALSE(Collision::lineIntersectTriangleCalcPosition(n, 0.0f, a2, b2, c2, p0, p1, &out));

    const float q0[3] = {0, 0, 1}, q1[3] = {0, 0, 3}; // both ends above
    // s0 = 1 and s1 = 3 have the same sign, so the segment never reaches the plane.
    EXPECT_FALSE(Collision::lineIntersectTriangleCalcPosition(n, 0.0f, a, b, c, q0, q1, &out));

    const float r0[3] = {0.5f, 0, 2}, r1[3] = {0.5f, 0, -2}; // crossing at a quarter
    // d is given apart from the corners: the plane is z = 1 while the corners lie at z = 0. Here
    // s0 = 1 and s1 = -3, so t = 1 / 4 and z = 2 - 4 / 4 = 1.
    ASSERT_TRUE(Collision::lineIntersectTriangleCalcPosition(n, 1.0f, a, b, c, r0, r1, &out));
    EXPECT_FLOAT_EQ(1.0f, out.z); // t = 1 / 4 of the way
}

TEST(Collision, vectorHelpers) {
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    float out[3];
    Collision::CROSS(out, x, y);
    EXPECT_FLOAT_EQ(1.0f, out[2]);
    EXPECT_FLOAT_EQ(0.0f, Collision::DOT(x, y));
    Collision::SUB(out, x, y);
    EXPECT_FLOAT_EQ(-1.0f, out[1]);
    float lo = 3, hi = 1;
    Collision::SORT(lo, hi);
    EXPECT_FLOAT_EQ(1.0f, lo);
    EXPECT_FLOAT_EQ(3.0f, hi);
    const float up[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    const float left[3] = {0, 1, 0}, right[3] = {0, -1, 0};
    // Seen from +z, (0,1,0) lies counter-clockwise of the x axis about the origin and is accepted;
    // its mirror (0,-1,0) is rejected.
    EXPECT_TRUE(Collision::checkSameClockDirection(origin, x, left, up));
    EXPECT_FALSE(Collision::checkSameClockDirection(origin, x, right, up));
    float i0, i1;
    // All three distances are 0, which is the coplanar case, so no interval is returned.
    EXPECT_FALSE(Collision::COMPUTE_INTERVALS(1, 2, 3, 0, 0, 0, i0, i1));
    // Corner 0 alone is on its side. Each end of the interval is 0 plus the other corner's
    // projection times 1 / (1 - (-1)): 2 / 2 = 1 and 4 / 2 = 2.
    ASSERT_TRUE(Collision::COMPUTE_INTERVALS(0, 2, 4, 1, -1, -1, i0, i1)); // corner 0 alone
    EXPECT_FLOAT_EQ(1.0f, i0);
    EXPECT_FLOAT_EQ(2.0f, i1);
}
