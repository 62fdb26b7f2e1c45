#pragma once

#include <vector>

// PolygonTriangulator: splits one planar polygon of n corners into at most
// n - 2 triangles. A convex polygon becomes a fan from its first corner; any
// other is cut by ear clipping in the plane the polygon mostly faces (up to 512
// corners; larger ones are fanned). A polygon with holes comes as one outline
// that walks a bridge edge from the outer ring to each hole, round the hole the
// other way and back (two places visited twice); it is cut by the area it
// encloses, the holes left open. Triangles keep the polygon's corner order, so
// faces keep their front.
class PolygonTriangulator {
public:
    // x, y, z: the corner positions in polygon order. Appends triples of corner
    // positions (0 ... n-1) to triangles; nothing for fewer than three corners.
    // Corners that enclose no area (a bridge's tips) are left out.
    void triangulate(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                     std::vector<int>& triangles);

private:
    bool isConvex() const; // every turn the same way
    void fan(std::vector<int>& triangles) const;
    void clipEars(std::vector<int>& triangles);
    bool isEar(int previous, int current, int next) const; // convex and no other corner inside
    bool samePlace(int a, int b) const;                    // two corners at one position
    int flatCorner() const;                                // position in remaining of a corner without area; -1
    double turn(int a, int b, int c) const;                // > 0 when a, b, c turn like the polygon

    std::vector<double> u, v;   // corners projected onto the polygon's plane
    std::vector<int> remaining; // corners not yet cut off
    double orientation = 1.0;   // sign of the polygon's area in (u, v)
};
