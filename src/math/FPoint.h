#pragma once

// FPoint: a point with two scratch values, all zero after construction. The collision
// tests store there the signed plane distances of a segment's ends (s1 first, then s0).
class FPoint {
public:
    FPoint();

    float x, y, z;
    float distance1; // scratch: s1 (end p1)
    float distance2; // scratch: s0 (end p0)
};
