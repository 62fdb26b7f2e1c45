// Collision: triangle against triangle and segment against triangle.
#include "scene/Collision.h"

#include <cmath>

#include "math/FPoint.h"

void Collision::CROSS(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Collision::DOT(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Collision::SUB(float out[3], const float a[3], const float b[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

void Collision::SORT(float& a, float& b) {
    if (a > b) {
        float swap = a;
        a = b;
        b = swap;
    }
}

void Collision::ISECT(float p0, float p1, float p2, float d0, float d1, float d2, float& isect0, float& isect1) {
    isect0 = p0 + (p1 - p0) * d0 / (d0 - d1);
    isect1 = p0 + (p2 - p0) * d0 / (d0 - d2);
}

// Picks the corner that lies alone on its side of the other triangle's plane and
// passes it first to ISECT, so that both divisions have a non-zero divisor.
bool Collision::COMPUTE_INTERVALS(float p0, float p1, float p2, float d0, float d1, float d2, float& isect0,
                                  float& isect1) {
    if (d0 * d1 > 0.0f) {
        ISECT(p2, p0, p1, d2, d0, d1, isect0, isect1); // corner 2 alone (d2 may be 0)
    } else if (d0 * d2 > 0.0f) {
        ISECT(p1, p0, p2, d1, d0, d2, isect0, isect1); // corner 1 alone
    } else if (d1 * d2 > 0.0f || d0 != 0.0f) {
        ISECT(p0, p1, p2, d0, d1, d2, isect0, isect1); // corner 0 alone
    } else if (d1 != 0.0f) {
        ISECT(p1, p0, p2, d1, d0, d2, isect0, isect1);
    } else if (d2 != 0.0f) {
        ISECT(p2, p0, p1, d2, d0, d1, isect0, isect1);
    } else {
        return false; // coplanar: no interval
    }
    return true;
}

// Signed distances of the corners of one triangle from the plane n.x + d = 0; values
// within kEpsilon of the plane count as on it. True when all three lie strictly on
// one side (no intersection possible).
static bool allOnOneSide(const float n[3], float d, const float a[3], const float b[3], const float c[3],
                         float out[3]) {
    out[0] = Collision::DOT(n, a) + d;
    out[1] = Collision::DOT(n, b) + d;
    out[2] = Collision::DOT(n, c) + d;
    for (int k = 0; k < 3; k++) {
        if (std::fabs(out[k]) < Collision::kEpsilon)
            out[k] = 0.0f;
    }
    return out[0] * out[1] > 0.0f && out[0] * out[2] > 0.0f;
}

bool Collision::tri_tri_intersect(const float v0[3], const float v1[3], const float v2[3], const float u0[3],
                                  const float u1[3], const float u2[3]) {
    float e1[3], e2[3], n1[3], n2[3];
    // plane of triangle V, and U's corners against it
    SUB(e1, v1, v0);
    SUB(e2, v2, v0);
    CROSS(n1, e1, e2);
    float d1 = -DOT(n1, v0);
    float du[3];
    if (allOnOneSide(n1, d1, u0, u1, u2, du))
        return false;
    // plane of triangle U, and V's corners against it
    SUB(e1, u1, u0);
    SUB(e2, u2, u0);
    CROSS(n2, e1, e2);
    float d2 = -DOT(n2, u0);
    float dv[3];
    if (allOnOneSide(n2, d2, v0, v1, v2, dv))
        return false;
    // project onto the largest axis of the intersection line's direction
    float direction[3];
    CROSS(direction, n1, n2);
    float ax = std::fabs(direction[0]);
    float ay = std::fabs(direction[1]);
    float az = std::fabs(direction[2]);
    int axis = 2;
    if (ax >= ay && ax >= az)
        axis = 0;
    else if (ay >= az)
        axis = 1;
    float a0, a1, b0, b1;
    // Mended: coplanar triangles have no interval; they used to be compared with
    // interval ends that were never set. They count as not intersecting.
    // Pinned by CollisionTest triTriIntersectMatchesHandWorkedCases.
    if (!COMPUTE_INTERVALS(v0[axis], v1[axis], v2[axis], dv[0], dv[1], dv[2], a0, a1))
        return false;
    if (!COMPUTE_INTERVALS(u0[axis], u1[axis], u2[axis], du[0], du[1], du[2], b0, b1))
        return false;
    SORT(a0, a1);
    SORT(b0, b1);
    return !(a1 < b0) && !(b1 < a0);
}

bool Collision::checkSameClockDirection(const float p[3], const float q[3], const float r[3], const float n[3]) {
    float qp[3], rp[3], normal[3];
    SUB(qp, q, p);
    SUB(rp, r, p);
    CROSS(normal, qp, rp);
    return DOT(normal, n) >= 0.0f;
}

bool Collision::lineIntersectTriangleCalcPosition(const float n[3], float d, const float a[3], const float b[3],
                                                  const float c[3], const float p0[3], const float p1[3], FPoint* out) {
    float s1 = DOT(n, p1) - d;
    float s0 = DOT(n, p0) - d;
    out->distance1 = s1;
    out->distance2 = s0;
    if ((s0 >= 0.0f && s1 >= 0.0f) || (s0 < 0.0f && s1 < 0.0f))
        return false; // both ends on one side
    float along = DOT(n, p0) - DOT(n, p1);
    float t = along == 0.0f || s0 == 0.0f ? 0.0f : s0 / along;
    out->x = p0[0] + t * (p1[0] - p0[0]);
    out->y = p0[1] + t * (p1[1] - p0[1]);
    out->z = p0[2] + t * (p1[2] - p0[2]);
    const float point[3] = {out->x, out->y, out->z};
    return checkSameClockDirection(a, b, point, n) && checkSameClockDirection(b, c, point, n) &&
           checkSameClockDirection(c, a, point, n);
}
