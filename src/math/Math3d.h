#pragma once

// Math3d: stateless distance and angle helpers.
class Math3d {
public:
    static float divide(float a, float b); // a/b; 0 when a or b is 0
    // distance from point P to the segment A-B (not the infinite line)
    static float distanceFromLine(float px, float py, float pz, float ax, float ay, float az, float bx, float by,
                                  float bz);
    // bearing from (x1, y1) to (x2, y2) in degrees, about -0.05 .. 360.05; 0 for equal points
    static float calcXAngleBetween2Vertices(float x1, float y1, float x2, float y2);
};
