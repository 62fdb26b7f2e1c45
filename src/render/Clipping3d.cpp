// Clipping3d: a triangle clipped against the view volume, split where planes cut it, and projected.
#include "render/Clipping3d.h"

#include "render/ScreenTriangle.h"

#include <cmath>

namespace {
const float kRejectMargin = 0.1f; // a polygon is rejected up front only when it is outside a side plane by more
}

Clipping3d::Clipping3d()
    : sinW(0.0f), cosW(0.0f), sinH(0.0f), cosH(0.0f), planeA(0.0f), planeB(0.0f), planeC(0.0f), planeD(0.0f),
      screenWidth(0.0f), screenHeight(0.0f), halfWidth(0.0f), halfHeight(0.0f),
      slotCount(SlotCapacity), order{0, 0, 0, 0}, distances{0.0f, 0.0f, 0.0f}, nearZ(0.0f), farZ(0.0f), zIn(0),
      zOut1(0), zOut2(0), usedCount(16), liveSlots(0) {}

Clipping3d::~Clipping3d() {}

void Clipping3d::init(int width, int height, float nearDepth, float farDepth) {
    nearZ = nearDepth;
    farZ = farDepth;
    screenWidth = (float)width;
    screenHeight = (float)height;
    halfWidth = (float)width * 0.5f;
    halfHeight = (float)height * 0.5f;
    calcPlane(width, height);
}

void Clipping3d::calcPlane(int width, int height) {
    double angleW = std::atan((double)width / ((double)width * 0.5));
    double angleH = std::atan((double)height / ((double)height * 0.5));
    sinW = (float)std::sin(angleW);
    cosW = (float)std::cos(angleW);
    sinH = (float)std::sin(angleH);
    cosH = (float)std::cos(angleH);
}

// setPlane and planeDistances run for every plane of every triangle: inline, with the plane held in locals
// (the stores to distances would otherwise make the compiler reload it for each corner).
inline void Clipping3d::setPlane(int plane) {
    switch (plane) {
    case PlaneLeft:
        planeA = sinW;
        planeB = 0.0f;
        planeC = cosW;
        break;
    case PlaneRight:
        planeA = -sinW;
        planeB = 0.0f;
        planeC = cosW;
        break;
    case PlaneBottom:
        planeA = 0.0f;
        planeB = sinH;
        planeC = cosH;
        break;
    default:
        planeA = 0.0f;
        planeB = -sinH;
        planeC = cosH;
        break;
    }
    planeD = 0.0f;
}

inline void Clipping3d::planeDistances(int slot) {
    const ClipTriangle& s = slots[slot];
    const float a = planeA, b = planeB, c = planeC;
    const float d0 = a * s.x[0] + b * s.y[0] + c * s.z[0];
    const float d1 = a * s.x[1] + b * s.y[1] + c * s.z[1];
    const float d2 = a * s.x[2] + b * s.y[2] + c * s.z[2];
    distances[0] = d0;
    distances[1] = d1;
    distances[2] = d2;
}

// Corners of the single class go to order[0] (a later one overwrites an earlier one), the others to
// order[1], order[2], ... in scan order; with no single-class corner all three land in 1 ... 3.
int Clipping3d::classify(int /*slot*/, const bool* outside, bool singleIsOutside) {
    int single = 0, next = 1;
    for (int k = 0; k < 3; ++k) {
        if (outside[k] == singleIsOutside) {
            order[0] = k;
            ++single;
        } else {
            order[next++] = k;
        }
    }
    return single;
}

void Clipping3d::clearSetClipped(ClipTriangle* list) {
    for (int s = 0; s < liveSlots; ++s)
        list[s].clipped = 0;
}

void Clipping3d::removePolygon(int slot) {
    slots[slot].used = 0;
}

bool Clipping3d::removePolygonXY(int slot) {
    for (int plane = PlaneLeft; plane <= PlaneTop; ++plane) {
        setPlane(plane);
        planeDistances(slot);
        bool allOutside = true;
        for (int k = 0; k < 3; ++k)
            allOutside = allOutside && distances[k] + kRejectMargin < planeD;
        if (allOutside) {
            removePolygon(slot);
            return true;
        }
    }
    return false;
}

// All corner distances are exact float expressions of the same inputs the clip passes would use,
// so a triangle found inside here would pass every clip unchanged.
bool Clipping3d::isWhollyInside(int slot) {
    const ClipTriangle& s = slots[slot];
    for (int k = 0; k < 3; ++k)
        if (s.z[k] < nearZ || s.z[k] > farZ)
            return false;
    for (int plane = PlaneLeft; plane <= PlaneTop; ++plane) {
        setPlane(plane);
        planeDistances(slot);
        for (int k = 0; k < 3; ++k)
            if (distances[k] < planeD)
                return false;
    }
    return true;
}

// A corner carries five channels; both clip paths move and copy corners through these two helpers.
void Clipping3d::interpolateCorner(ClipTriangle& s, int moved, int toward, float t) {
    float* channels[5] = {s.x, s.y, s.z, s.u, s.v};
    for (float* c : channels)
        c[moved] = c[moved] + (c[toward] - c[moved]) * t;
}

void Clipping3d::copyCorner(ClipTriangle& d, int destinationCorner, const ClipTriangle& s, int sourceCorner) {
    float* to[5] = {d.x, d.y, d.z, d.u, d.v};
    const float* from[5] = {s.x, s.y, s.z, s.u, s.v};
    for (int c = 0; c < 5; ++c)
        to[c][destinationCorner] = from[c][sourceCorner];
}

// The depth clip puts the moved corner exactly on the plane rather than trusting the interpolated depth.
void Clipping3d::calcClipZ(ClipTriangle* list, float zc, int slot, int moved, int toward, float t) {
    interpolateCorner(list[slot], moved, toward, t);
    list[slot].z[moved] = zc;
}

// Mended: with 16 slots a split could run out of slots and lose part of the triangle. SlotCapacity is a
// proven bound (see Clipping3d.h), so the -1 below is never reached through clipPolygonAgainst6Planes.
int Clipping3d::newPolygonClipZ(ClipTriangle* list, int slot) {
    for (int s = 0; s < slotCount; ++s) {
        if (list[s].used == 0) {
            list[s].used = 1;
            list[s].clipped = 1;
            list[s].copy(&list[slot]);
            if (s >= liveSlots)
                liveSlots = s + 1;
            return s;
        }
    }
    return -1;
}

int Clipping3d::newPolygonClipXY(int slot) {
    return newPolygonClipZ(slots, slot);
}

void Clipping3d::clipZ(ClipTriangle* list, float zc, int slot, int mode) {
    ClipTriangle& s = list[slot];
    bool outside[3];
    for (int k = 0; k < 3; ++k)
        outside[k] = mode == 0 ? s.z[k] < zc : s.z[k] > zc;

    // One corner inside: both outside corners slide to the plane; the slot stays one triangle.
    if (classify(slot, outside, false) == 1) {
        zIn = order[0];
        zOut1 = order[1];
        zOut2 = order[2];
        calcClipZ(list, zc, slot, zOut1, zIn, (zc - s.z[zOut1]) / (s.z[zIn] - s.z[zOut1]));
        calcClipZ(list, zc, slot, zOut2, zIn, (zc - s.z[zOut2]) / (s.z[zIn] - s.z[zOut2]));
        for (int k = 0; k < 3; ++k)
            outside[k] = mode == 0 ? s.z[k] < zc : s.z[k] > zc;
    }

    // One corner outside: the quadrilateral left is split into (P1, i1, i2) here and (P2, P1, i2) in a new slot.
    if (classify(slot, outside, true) == 1) {
        int out = order[0], in1 = order[1], in2 = order[2];
        int added = newPolygonClipZ(list, slot);
        calcClipZ(list, zc, slot, out, in1, (zc - s.z[out]) / (s.z[in1] - s.z[out]));
        if (added < 0)
            return; // no slot left: keep the clipped current triangle, drop the other part
        ClipTriangle& n = list[added];
        calcClipZ(list, zc, added, out, in2, (zc - n.z[out]) / (n.z[in2] - n.z[out]));
        copyCorner(n, in1, s, out);
    }
}

void Clipping3d::clipXY(int slot) {
    planeDistances(slot);
    const float* d = distances;
    bool outside[3];
    for (int k = 0; k < 3; ++k)
        outside[k] = d[k] < planeD;

    // One corner inside: both outside corners slide along their edges onto the plane.
    if (classify(slot, outside, false) == 1) {
        int in = order[0], out1 = order[1], out2 = order[2];
        interpolateCorner(slots[slot], out1, in, std::fabs(d[out1] / (d[in] - d[out1])));
        interpolateCorner(slots[slot], out2, in, std::fabs(d[out2] / (d[in] - d[out2])));
        slots[slot].clipped = 1;
        return;
    }
    // One corner outside: (P1, i1, i2) stays here, (P2, P1, i2) goes to a new slot.
    if (classify(slot, outside, true) == 1) {
        int out = order[0], in1 = order[1], in2 = order[2];
        int added = newPolygonClipXY(slot);
        slots[slot].clipped = 1;
        interpolateCorner(slots[slot], out, in1, std::fabs(d[out] / (d[in1] - d[out])));
        if (added < 0)
            return; // no slot left: keep the clipped current triangle, drop the other part
        interpolateCorner(slots[added], out, in2, std::fabs((d[out] - planeD) / (d[in2] - d[out])));
        copyCorner(slots[added], in1, slots[slot], out);
    }
}

void Clipping3d::clipPolygonAgainst6Planes(const Mesh& mesh, int polygon) {
    // Mended: clear `used` on every slot the previous polygon touched, not only on those it counted,
    // so no slot of an earlier polygon survives into this one.
    for (int s = 0; s < liveSlots; ++s)
        slots[s].used = 0;
    liveSlots = 1;
    usedCount = 0;
    if (mesh.vertexX == nullptr || mesh.vertexY == nullptr || mesh.vertexZ == nullptr || mesh.corner1 == nullptr ||
        mesh.corner2 == nullptr || mesh.corner3 == nullptr || mesh.texU1 == nullptr || mesh.texV1 == nullptr ||
        mesh.texU2 == nullptr || mesh.texV2 == nullptr || mesh.texU3 == nullptr || mesh.texV3 == nullptr)
        return; // no mesh given: nothing to clip

    ClipTriangle& first = slots[0];
    first.used = 1;
    const int corners[3] = {mesh.corner1[polygon], mesh.corner2[polygon], mesh.corner3[polygon]};
    for (int k = 0; k < 3; ++k) {
        first.x[k] = mesh.vertexX[corners[k]];
        first.y[k] = mesh.vertexY[corners[k]];
        first.z[k] = mesh.vertexZ[corners[k]];
    }
    if (removePolygonXY(0))
        return; // every slot is unused and usedCount 0: nothing to fetch
    first.u[0] = mesh.texU1[polygon];
    first.u[1] = mesh.texU2[polygon];
    first.u[2] = mesh.texU3[polygon];
    first.v[0] = mesh.texV1[polygon];
    first.v[1] = mesh.texV2[polygon];
    first.v[2] = mesh.texV3[polygon];

    // Most triangles of a frame lie wholly inside; every pass below would leave them untouched.
    if (isWhollyInside(0)) {
        first.clipped = 0;
        usedCount = 1;
        return;
    }

    clearSetClipped(slots);
    clipZ(slots, nearZ, 0, 0);

    slots[0].clipped = 0;
    slots[1].clipped = 0;
    for (int s = 0; s < liveSlots; ++s)
        if (slots[s].used == 1 && slots[s].clipped == 0)
            clipZ(slots, farZ, s, 1);

    for (int plane = PlaneLeft; plane <= PlaneTop; ++plane) {
        clearSetClipped(slots);
        setPlane(plane);
        for (int s = 0; s < liveSlots; ++s)
            if (slots[s].used == 1 && slots[s].clipped == 0)
                clipXY(s);
    }

    // Mended: counted after the last pass, so the slots that pass adds are drawn as well.
    usedCount = 0;
    for (int s = 0; s < liveSlots; ++s)
        if (slots[s].used == 1)
            ++usedCount;
}

// Compared in float: trunc(c + 0.5) lies in 0 ... size exactly when -1 < c + 0.5 < size + 1. NaN and
// infinities (a corner at z = 0) fail the comparison; no float is converted to int here.
bool Clipping3d::removePolygon2d(ScreenTriangle* t, int /*polygon*/) {
    const float xs[3] = {t->x1, t->x2, t->x3}, ys[3] = {t->y1, t->y2, t->y3};
    for (int k = 0; k < 3; ++k) {
        float rx = xs[k] + 0.5f, ry = ys[k] + 0.5f;
        if (!(rx > -1.0f && rx < screenWidth + 1.0f))
            return true;
        if (!(ry > -1.0f && ry < screenHeight + 1.0f))
            return true;
    }
    return false;
}

bool Clipping3d::getClippedData(ScreenTriangle* out, float textureWidth, float textureHeight, int slot, int polygon) {
    if (slot < 0 || slot >= slotCount || slots[slot].used != 1)
        return false;
    const ClipTriangle& s = slots[slot];
    out->x1 = s.x[0] * screenWidth * (1.0f / s.z[0]) + halfWidth;
    out->y1 = s.y[0] * screenHeight * (1.0f / s.z[0]) + halfHeight;
    out->x2 = s.x[1] * screenWidth * (1.0f / s.z[1]) + halfWidth;
    out->y2 = s.y[1] * screenHeight * (1.0f / s.z[1]) + halfHeight;
    out->x3 = s.x[2] * screenWidth * (1.0f / s.z[2]) + halfWidth;
    out->y3 = s.y[2] * screenHeight * (1.0f / s.z[2]) + halfHeight;
    if (removePolygon2d(out, polygon))
        return false;
    out->z1 = s.z[0];
    out->z2 = s.z[1];
    out->z3 = s.z[2];
    out->u1 = s.u[0] * textureWidth;
    out->v1 = s.v[0] * textureHeight;
    out->u2 = s.u[1] * textureWidth;
    out->v2 = s.v[1] * textureHeight;
    out->u3 = s.u[2] * textureWidth;
    out->v3 = s.v[2] * textureHeight;
    return true;
}
