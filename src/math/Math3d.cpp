// Math3d: distances and the angle between two vectors.
#include "math/Math3d.h"

#include <cmath>

// 180 / 3.14 as a float: the way back from the engine's 3.14-based radians.
static const float kRadiansToDegrees = 57.3248405f;

float Math3d::divide(float a, float b) {
    if (a == 0.0f || b == 0.0f)
        return 0.0f;
    return a / b;
}

float Math3d::distanceFromLine(float px, float py, float pz, float ax, float ay, float az, float bx, float by,
                               float bz) {
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    const float apx = px - ax, apy = py - ay, apz = pz - az;
    const float t = apx * dx + apy * dy + apz * dz;
    const float lengthSquared = dx * dx + dy * dy + dz * dz;
    const float apSquared = apx * apx + apy * apy + apz * apz;
    if (t < 0.0f)
        return std::sqrt(apSquared);
    if (t > lengthSquared) {
        const float bpx = px - bx, bpy = py - by, bpz = pz - bz;
        return std::sqrt(bpx * bpx + bpy * bpy + bpz * bpz);
    }
    // Mended: rounding can make the squared distance slightly negative for a point on
    // the segment, and a zero-length segment divided 0 by 0; both gave NaN. The
    // argument is clamped at 0 and a degenerate segment measures to A.
    // Pinned by Math3dTest.distanceFromLine*.
    const float squared = apSquared - divide(t * t, lengthSquared);
    return std::sqrt(squared > 0.0f ? squared : 0.0f);
}

float Math3d::calcXAngleBetween2Vertices(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f)
        return 0.0f;
    // Mended: |dy| / length can round to just above 1 and acos gave NaN; the cosine is
    // clamped to its domain. Pinned by Math3dTest.bearingOfNearlyVerticalIsFinite.
    float cosine = std::fabs(dy) / length;
    if (cosine > 1.0f)
        cosine = 1.0f;
    const float theta = (float)std::acos((double)cosine) * kRadiansToDegrees;
    if (dx >= 0.0f)
        return dy >= 0.0f ? 90.0f + theta : 270.0f - theta;
    return dy >= 0.0f ? 90.0f - theta : 270.0f + theta;
}
