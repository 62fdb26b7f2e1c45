#pragma once

class FPoint;

// Collision: stateless geometric tests of the collision step: triangle against
// triangle (Moller's interval overlap, 1997) and segment against triangle.
// Vectors are three floats (x, y, z). The sample demo never calls these; they stay
// because the engine's collision step is part of what the player supports, and
// their tests pin them.
class Collision {
public:
    // true when triangle (v0, v1, v2) and triangle (u0, u1, u2) intersect; coplanar pairs give false
    static bool tri_tri_intersect(const float v0[3], const float v1[3], const float v2[3], const float u0[3],
                                  const float u1[3], const float u2[3]);
    // true when segment p0-p1 crosses the plane n.x = d inside triangle (a, b, c);
    // out gets the crossing point, and the plane distances of p1 and p0 as scratch
    static bool lineIntersectTriangleCalcPosition(const float n[3], float d, const float a[3], const float b[3],
                                                  const float c[3], const float p0[3], const float p1[3], FPoint* out);
    // true when ((q - p) x (r - p)) . n >= 0: r lies left of p->q seen against n
    static bool checkSameClockDirection(const float p[3], const float q[3], const float r[3], const float n[3]);

    static void CROSS(float out[3], const float a[3], const float b[3]); // out = a x b
    static float DOT(const float a[3], const float b[3]);                // a . b
    static void SUB(float out[3], const float a[3], const float b[3]);   // out = a - b
    static void SORT(float& a, float& b);                                // exchange so that a <= b
    // interval end points p0 + (p1 - p0) d0 / (d0 - d1) and p0 + (p2 - p0) d0 / (d0 - d2);
    // corner 0 is the one alone on its side of the other plane
    static void ISECT(float p0, float p1, float p2, float d0, float d1, float d2, float& isect0, float& isect1);
    // the interval of one triangle on the intersection line from its projected corners
    // p and plane distances d; false when all three distances are 0 (coplanar)
    static bool COMPUTE_INTERVALS(float p0, float p1, float p2, float d0, float d1, float d2, float& isect0,
                                  float& isect1);

    static constexpr float kEpsilon = 1e-6f; // distances below count as 0
};
