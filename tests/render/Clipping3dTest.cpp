// Tests of Clipping3d: triangles kept, split at the far and side planes, and projected to the screen.
#include "render/Clipping3d.h"
#include "render/ClipTriangle.h"
#include "render/ScreenTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Corner {
    float x, y, z, u, v;
};

// A mesh of one triangle, given to a clipper set up for a 640 x 480 screen, near 0 and far 1060.
struct OneTriangle {
    float x[3], y[3], z[3];
    int c1[1] = {0}, c2[1] = {1}, c3[1] = {2};
    float u1[1], v1[1], u2[1], v2[1], u3[1], v3[1];
    std::unique_ptr<Clipping3d> clip{new Clipping3d()};

    explicit OneTriangle(float nearZ = 0.0f) { clip->init(640, 480, nearZ, 1060.0f); }

    void run(const Corner& a, const Corner& b, const Corner& c) {
        const Corner* k[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            x[i] = k[i]->x;
            y[i] = k[i]->y;
            z[i] = k[i]->z;
        }
        u1[0] = a.u;
        v1[0] = a.v;
        u2[0] = b.u;
        v2[0] = b.v;
        u3[0] = c.u;
        v3[0] = c.v;
        const Clipping3d::Mesh mesh = {x, y, z, c1, c2, c3, u1, v1, u2, v2, u3, v3};
        clip->clipPolygonAgainst6Planes(mesh, 0);
    }
};

struct Vec {
    double x, y, z;
};

double polygonArea(const std::vector<Vec>& p) {
    Vec sum{0, 0, 0};
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec& a = p[i];
        const Vec& b = p[(i + 1) % p.size()];
        sum.x += a.y * b.z - a.z * b.y;
        sum.y += a.z * b.x - a.x * b.z;
        sum.z += a.x * b.y - a.y * b.x;
    }
    return 0.5 * std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
}

// Independent reference: the triangle cut by the six half-spaces (|x/z|, |y/z| <= 0.5 as 2x + z >= 0 and so
// on, near <= z <= far), Sutherland-Hodgman in double precision.
double clippedArea(const Corner& a, const Corner& b, const Corner& c, double nearZ, double farZ) {
    std::vector<Vec> poly = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    const double planes[6][4] = {{2, 0, 1, 0},  {-2, 0, 1, 0},     {0, 2, 1, 0},
                                 {0, -2, 1, 0}, {0, 0, 1, -nearZ}, {0, 0, -1, farZ}};
    for (const auto& pl : planes) {
        std::vector<Vec> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec& p = poly[i];
            const Vec& q = poly[(i + 1) % poly.size()];
            double dp = pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3];
            double dq = pl[0] * q.x + pl[1] * q.y + pl[2] * q.z + pl[3];
            if (dp >= 0)
                out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                double t = dp / (dp - dq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t});
            }
        }
        poly = out;
        if (poly.empty())
            return 0.0;
    }
    return polygonArea(poly);
}

// Area of the pieces that reach a mapper. A piece left wholly outside a side plane (possible when a split
// corner lies on z = 0) stays in its slot and is dropped by the screen test, so it does not count.
double slotsArea(Clipping3d& clip) {
    double area = 0.0;
    for (int s = 0; s < clip.usedCount; ++s) {
        ScreenTriangle projected{};
        if (!clip.getClippedData(&projected, 1.0f, 1.0f, s, 0))
            continue;
        const ClipTriangle& d = clip.slots[s];
        area += polygonArea({{d.x[0], d.y[0], d.z[0]}, {d.x[1], d.y[1], d.z[1]}, {d.x[2], d.y[2], d.z[2]}});
    }
    return area;
}

void expectSlotPrefix(const Clipping3d& clip) {
    for (int s = 0; s < Clipping3d::SlotCapacity; ++s)
        EXPECT_EQ(s < clip.usedCount ? 1 : 0, clip.slots[s].used) << "slot " << s;
}

} // namespace

TEST(Clipping3d, initSetsScreenAndPlaneAngles) {
    Clipping3d clip;
    clip.init(640, 480, 0.0f, 1060.0f);
    EXPECT_EQ(320.0f, clip.halfWidth);
    EXPECT_EQ(240.0f, clip.halfHeight);
    EXPECT_EQ(640.0f, clip.screenWidth);
    EXPECT_EQ(480.0f, clip.screenHeight);
    EXPECT_NEAR(0.894427, clip.sinW, 1e-6);
    EXPECT_NEAR(0.447214, clip.cosW, 1e-6);
    EXPECT_NEAR(0.894427, clip.sinH, 1e-6);
    EXPECT_NEAR(0.447214, clip.cosH, 1e-6);
    EXPECT_EQ(1060.0f, clip.farZ);
}

TEST(Clipping3d, keepsATriangleWhollyInsideAsOneSlotAndProjectsIt) {
    OneTriangle mesh;
    const Corner a{1, 0.5f, 4, 0.25f, 0.5f}, b{-1, 0, 4, 1, 0}, c{0, -1, 8, 0, 1};
    mesh.run(a, b, c);
    const Clipping3d& clip = *mesh.clip;
    ASSERT_EQ(1, clip.usedCount);
    expectSlotPrefix(clip);
    const ClipTriangle& s = clip.slots[0];
    const Corner* k[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(k[i]->x, s.x[i]);
        EXPECT_EQ(k[i]->y, s.y[i]);
        EXPECT_EQ(k[i]->z, s.z[i]);
        EXPECT_EQ(k[i]->u, s.u[i]);
        EXPECT_EQ(k[i]->v, s.v[i]);
    }
    // x * 640 / z + 320, y * 480 / z + 240; texture coordinates times the texture size.
    ScreenTriangle t{};
    ASSERT_TRUE(mesh.clip->getClippedData(&t, 256.0f, 128.0f, 0, 0));
    EXPECT_FLOAT_EQ(480.0f, t.x1);
    EXPECT_FLOAT_EQ(300.0f, t.y1);
    EXPECT_FLOAT_EQ(160.0f, t.x2);
    EXPECT_FLOAT_EQ(240.0f, t.y2);
    EXPECT_FLOAT_EQ(320.0f, t.x3);
    EXPECT_FLOAT_EQ(180.0f, t.y3);
    EXPECT_EQ(4.0f, t.z1);
    EXPECT_EQ(8.0f, t.z3);
    EXPECT_EQ(64.0f, t.u1);
    EXPECT_EQ(64.0f, t.v1);
    EXPECT_EQ(256.0f, t.u2);
    EXPECT_EQ(128.0f, t.v3);
    EXPECT_FALSE(mesh.clip->getClippedData(&t, 256.0f, 128.0f, 1, 0));
    EXPECT_FALSE(mesh.clip->getClippedData(&t, 256.0f, 128.0f, -1, 0));
    EXPECT_FALSE(mesh.clip->getClippedData(&t, 256.0f, 128.0f, Clipping3d::SlotCapacity, 0));
}

// One corner at depth 2000: two triangles that cover the trapezoid in front of z = 1060,
// (20 + 20 * 940 / 1900) / 2 * 960 = 14349.47 square units, every new corner at depth 1060 exactly.
// Texture coordinates are affine in the position (u = x / 20 + 0.5, v = z / 2000), so a corner
// interpolated with the same fraction as its position keeps that relation.
TEST(Clipping3d, splitsAtTheFarPlaneCoveringExactlyTheFrontPart) {
    OneTriangle mesh;
    const Corner a{-10, 0, 100, 0.0f, 0.05f}, b{10, 0, 100, 1.0f, 0.05f}, c{0, 0, 2000, 0.5f, 1.0f};
    mesh.run(a, b, c);
    Clipping3d& clip = *mesh.clip;
    ASSERT_EQ(2, clip.usedCount);
    expectSlotPrefix(clip);
    EXPECT_NEAR(14349.47, slotsArea(clip), 0.05);
    int onPlane = 0;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) {
            const ClipTriangle& d = clip.slots[s];
            EXPECT_LE(d.z[k], 1060.0f);
            onPlane += d.z[k] == 1060.0f;
            EXPECT_NEAR(d.x[k] / 20.0 + 0.5, d.u[k], 1e-5);
            EXPECT_NEAR(d.z[k] / 2000.0, d.v[k], 1e-5);
        }
    EXPECT_EQ(3, onPlane); // P1 in both triangles, P2 in the new one
}

TEST(Clipping3d, touchingTheFarPlaneFromInsideIsNotSplit) {
    OneTriangle mesh;
    mesh.run({-10, 0, 100, 0, 0}, {10, 0, 100, 1, 0}, {0, 5, 1060, 0, 1});
    ASSERT_EQ(1, mesh.clip->usedCount);
    EXPECT_EQ(1060.0f, mesh.clip->slots[0].z[2]);
}

// Two corners beyond the left plane: still one triangle, both moved corners on x / z = -0.5.
TEST(Clipping3d, slidesTwoCornersOntoTheLeftPlane) {
    OneTriangle mesh;
    const Corner a{-100, 10, 100, 0, 0}, b{-80, -10, 100, 1, 0}, c{0, 0, 100, 0, 1};
    mesh.run(a, b, c);
    Clipping3d& clip = *mesh.clip;
    ASSERT_EQ(1, clip.usedCount);
    const ClipTriangle& s = clip.slots[0];
    EXPECT_NEAR(-0.5, s.x[0] / s.z[0], 1e-5);
    EXPECT_NEAR(-0.5, s.x[1] / s.z[1], 1e-5);
    EXPECT_EQ(0.0f, s.x[2]);
    EXPECT_NEAR(clippedArea(a, b, c, 0.0, 1060.0), slotsArea(clip), 1e-3);
    // u runs from 0 at corner a to 0 at c, v from 0 to 1: the moved corner a is halfway along a -> c.
    EXPECT_NEAR(0.5, s.v[0], 1e-5);
}

// Rejected up front only when every corner is outside one side plane by more than 0.1 (camera units).
TEST(Clipping3d, rejectsOnlyBeyondTheMargin) {
    struct Case {
        Corner a, b, c;
        bool rejected;
        const char* why;
    };
    static const Case cases[] = {
        {{-0.7f, 0, 1, 0, 0},
         {-0.7f, 0.1f, 1, 0, 0},
         {-0.75f, 0.05f, 1.02f, 0, 0},
         true,
         "left-plane distances -0.179, -0.179, -0.215"},
        {{-0.6f, 0, 1, 0, 0},
         {-0.6f, 0.1f, 1, 0, 0},
         {-0.62f, 0.05f, 1.02f, 0, 0},
         false,
         "left-plane distances -0.089, -0.089, -0.098: clipped, then dropped on screen"},
        {{0, 0.7f, 1, 0, 0}, {0.1f, 0.7f, 1, 0, 0}, {0, 0.75f, 1.02f, 0, 0}, true, "beyond the top plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OneTriangle mesh;
        mesh.run(c.a, c.b, c.c);
        ScreenTriangle t{};
        EXPECT_EQ(c.rejected ? 0 : 1, mesh.clip->slots[0].used);
        EXPECT_EQ(c.rejected ? 0 : 1, mesh.clip->usedCount);
        EXPECT_FALSE(mesh.clip->getClippedData(&t, 1, 1, 0, 0));
    }
}

// trunc(x + 0.5) must lie in 0 ... screen size, both ends included.
TEST(Clipping3d, screenTestIncludesBothEnds) {
    struct Case {
        float x, y;
        bool dropped;
        const char* why;
    };
    static const Case cases[] = {
        {639.9f, 100, false, "x rounds to 640 = screenWidth: passes"},
        {640.49f, 100, false, "x + 0.5 = 640.99 still truncates to 640"},
        {640.5f, 100, true, "x rounds to 641: dropped"},
        {-0.5f, 100, false, "x + 0.5 = 0"},
        {-1.4f, 100, false, "x + 0.5 = -0.9 truncates toward zero to 0"},
        {-1.5f, 100, true, "x + 0.5 = -1: dropped"},
        {100, 480.2f, false, "y rounds to 480 = screenHeight: passes"},
        {100, 480.5f, true, "y rounds to 481: dropped"},
        {100, -1.6f, true, "y rounds to -1: dropped"},
        {NAN, 100, true, "NaN"},
        {100, INFINITY, true, "infinite"},
        {-INFINITY, 100, true, "minus infinity"},
        {3e9f, 100, true, "beyond the int range"},
    };
    Clipping3d clip;
    clip.init(640, 480, 0.0f, 1060.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScreenTriangle t{};
        t.x1 = 10;
        t.y1 = 10;
        t.x2 = 20;
        t.y2 = 20;
        t.x3 = c.x;
        t.y3 = c.y;
        EXPECT_EQ(c.dropped, clip.removePolygon2d(&t, 0));
    }
}

// The top-plane pass splits this triangle; the slot it adds was left uncounted and never drawn.
TEST(Clipping3d, countsTheSlotsAddedByTheLastPass) {
    OneTriangle mesh;
    const Corner a{0, 0, 100, 0, 0}, b{10, 0, 100, 1, 0}, c{5, 80, 100, 0, 1};
    mesh.run(a, b, c);
    ASSERT_EQ(2, mesh.clip->usedCount);
    expectSlotPrefix(*mesh.clip);
    EXPECT_NEAR(clippedArea(a, b, c, 0.0, 1060.0), slotsArea(*mesh.clip), 1e-2);
    ScreenTriangle t{};
    EXPECT_TRUE(mesh.clip->getClippedData(&t, 1, 1, 0, 0));
    EXPECT_TRUE(mesh.clip->getClippedData(&t, 1, 1, 1, 0));
}

// Found by a random search: crossing the near plane and all four side planes, this triangle ends in 33
// pieces; 16 slots lost part of it. All pieces are kept and together cover exactly the clipped triangle.
TEST(Clipping3d, neverRunsOutOfSlots) {
    OneTriangle mesh;
    const Corner a{16, -133, 352, 0, 0}, b{725, 1693, 1300, 1, 0}, c{-730, -1663, -996, 0, 1};
    mesh.run(a, b, c);
    Clipping3d& clip = *mesh.clip;
    EXPECT_GT(clip.usedCount, 16);
    EXPECT_LE(clip.usedCount, Clipping3d::SlotCapacity);
    expectSlotPrefix(clip);
    double expected = clippedArea(a, b, c, 0.0, 1060.0);
    EXPECT_GT(expected, 1000.0);
    EXPECT_NEAR(expected, slotsArea(clip), expected * 1e-4);

    // The next polygon starts clean: no slot of this one is fetched again.
    mesh.run({1, 0.5f, 4, 0, 0}, {-1, 0, 4, 1, 0}, {0, -1, 8, 0, 1});
    EXPECT_EQ(1, mesh.clip->usedCount);
    expectSlotPrefix(*mesh.clip);
    ScreenTriangle t{};
    for (int s = 1; s < Clipping3d::SlotCapacity; ++s)
        EXPECT_FALSE(mesh.clip->getClippedData(&t, 1, 1, s, 0)) << "slot " << s;
}

// A table of triangles crossing several planes: the pieces always cover the exactly clipped triangle.
TEST(Clipping3d, piecesCoverTheClippedTriangle) {
    struct Case {
        Corner a, b, c;
        const char* why;
    };
    static const Case cases[] = {
        {{0, 0, -50, 0, 0}, {30, 0, 100, 0, 0}, {-30, 10, 100, 0, 0}, "one corner behind the eye"},
        {{0, 0, 500, 0, 0}, {-300, -100, 1200, 0, 0}, {300, 200, 1500, 0, 0}, "far plane and both sides"},
        {{-200, -200, 50, 0, 0}, {200, -200, 50, 0, 0}, {0, 300, 50, 0, 0}, "larger than the view"},
        {{-178, 432, -562, 0, 0}, {-876, -1552, 1438, 0, 0}, {645, 1175, 918, 0, 0}, "every plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OneTriangle mesh;
        mesh.run(c.a, c.b, c.c);
        double expected = clippedArea(c.a, c.b, c.c, 0.0, 1060.0);
        EXPECT_NEAR(expected, slotsArea(*mesh.clip), expected * 1e-4 + 1e-6);
        expectSlotPrefix(*mesh.clip);
    }
}

// With the near depth 0 a piece still touching z = 0 projects to an infinite or NaN coordinate and is
// dropped by the screen test (no float is converted to int on the way); the other pieces project onto the screen.
TEST(Clipping3d, dropsPiecesTouchingTheEye) {
    OneTriangle mesh;
    mesh.run({-178, 432, -562, 0, 0}, {-876, -1552, 1438, 1, 0}, {645, 1175, 918, 0, 1});
    const Clipping3d& clip = *mesh.clip;
    ASSERT_GE(clip.usedCount, 1);
    int touching = 0, passed = 0;
    for (int s = 0; s < clip.usedCount; ++s) {
        const ClipTriangle& d = clip.slots[s];
        bool atEye = d.z[0] == 0.0f || d.z[1] == 0.0f || d.z[2] == 0.0f;
        ScreenTriangle t{};
        bool ok = mesh.clip->getClippedData(&t, 1, 1, s, 0);
        touching += atEye;
        if (atEye) {
            EXPECT_FALSE(ok) << "slot " << s;
        }
        if (ok) {
            ++passed;
            EXPECT_TRUE(std::isfinite(t.x1) && std::isfinite(t.y2) && std::isfinite(t.x3));
        }
    }
    EXPECT_GT(touching, 0);
    EXPECT_GT(passed, 10);
}

TEST(ClipTriangle, copyTakesTheChannelsButNotTheFlags) {
    ClipTriangle source, destination;
    for (int k = 0; k < 3; ++k) {
        source.x[k] = 1.0f + k;
        source.y[k] = 2.0f + k;
        source.z[k] = 3.0f + k;
        source.u[k] = 4.0f + k;
        source.v[k] = 5.0f + k;
    }
    source.used = 1;
    source.clipped = 1;
    destination.used = 0;
    destination.clipped = 0;
    destination.copy(&source);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(1.0f + k, destination.x[k]);
        EXPECT_EQ(4.0f + k, destination.u[k]);
    }
    EXPECT_EQ(0, destination.used);
    EXPECT_EQ(0, destination.clipped);
    ClipTriangle fresh;
    EXPECT_EQ(0.0f, fresh.v[2]);
    EXPECT_EQ(0, fresh.used);
}
