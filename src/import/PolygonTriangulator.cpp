// Polygons with more than three corners become triangles.
#include "import/PolygonTriangulator.h"

#include <cmath>

namespace {

// Ear clipping costs up to n^3 turn tests (see clipEars); beyond this many
// corners (LWOB allows 65535) one hostile polygon could stall the import, so
// such polygons are fanned.
const int kMostClippedCorners = 512;

} // namespace

void PolygonTriangulator::triangulate(const std::vector<float>& x, const std::vector<float>& y,
                                      const std::vector<float>& z, std::vector<int>& triangles) {
    const int n = static_cast<int>(x.size());
    if (n < 3)
        return;
    if (n == 3) {
        triangles.insert(triangles.end(), {0, 1, 2});
        return;
    }
    // Newell's normal: robust for non-planar and concave polygons alike
    double normal[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        normal[0] += (double(y[i]) - y[j]) * (double(z[i]) + z[j]);
        normal[1] += (double(z[i]) - z[j]) * (double(x[i]) + x[j]);
        normal[2] += (double(x[i]) - x[j]) * (double(y[i]) + y[j]);
    }
    // drop the axis the polygon faces most; the other two span its plane
    int drop = 2;
    if (std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2]))
        drop = 0;
    else if (std::fabs(normal[1]) >= std::fabs(normal[2]))
        drop = 1;
    const std::vector<float>* axes[3] = {&x, &y, &z};
    const std::vector<float>& first = *axes[drop == 0 ? 1 : 0];
    const std::vector<float>& second = *axes[drop == 2 ? 1 : 2];
    u.assign(first.begin(), first.end());
    v.assign(second.begin(), second.end());
    double area = 0.0;
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        area += u[i] * v[j] - u[j] * v[i];
    }
    orientation = area < 0.0 ? -1.0 : 1.0;
    if (n > kMostClippedCorners || isConvex())
        fan(triangles);
    else
        clipEars(triangles);
}

double PolygonTriangulator::turn(int a, int b, int c) const {
    return orientation * ((u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]));
}

bool PolygonTriangulator::isConvex() const {
    const int n = static_cast<int>(u.size());
    for (int i = 0; i < n; i++)
        if (turn(i, (i + 1) % n, (i + 2) % n) < 0.0)
            return false;
    return true;
}

void PolygonTriangulator::fan(std::vector<int>& triangles) const {
    const int n = static_cast<int>(u.size());
    for (int i = 1; i + 1 < n; i++)
        triangles.insert(triangles.end(), {0, i, i + 1});
}

bool PolygonTriangulator::samePlace(int a, int b) const {
    return u[a] == u[b] && v[a] == v[b];
}

bool PolygonTriangulator::isEar(int previous, int current, int next) const {
    if (turn(previous, current, next) <= 0.0)
        return false;
    for (int corner : remaining) {
        // A hole's bridge visits two places twice. The second visit of a
        // triangle's own corner cannot lie inside it; an edge leaving that
        // visit into the triangle ends at a corner inside, which is caught.
        if (samePlace(corner, previous) || samePlace(corner, current) || samePlace(corner, next))
            continue;
        // inside or on the edge of the candidate triangle
        if (turn(previous, current, corner) >= 0.0 && turn(current, next, corner) >= 0.0 &&
            turn(next, previous, corner) >= 0.0)
            return false;
    }
    return true;
}

// A corner whose neighbours lie in one line with it encloses no area: the tip
// of a bridge that has been walked both ways, or a corner on a straight edge.
int PolygonTriangulator::flatCorner() const {
    const size_t count = remaining.size();
    for (size_t i = 0; i < count; i++)
        if (turn(remaining[(i + count - 1) % count], remaining[i], remaining[(i + 1) % count]) == 0.0)
            return static_cast<int>(i);
    return -1;
}

// Ear clipping: each of the n - 3 cuts walks on from the last one until a
// corner is an ear. A reflex corner is refused after one turn test; a convex
// one is checked against the remaining corners until one lies inside it. At
// worst every remaining corner is tried for a cut and each is checked against
// all the others: O(n^3). Stars, wavy outlines, combs and spirals find an ear
// within a few tries: about n^2 turn tests in all (and the erase per cut adds
// O(n^2) moves). When a whole round finds no ear, a corner without area is
// taken out (a bridge walked both ways leaves such tips). A polygon that has
// neither left (self-intersecting) is finished as a fan of what remains, so
// every corner is used.
void PolygonTriangulator::clipEars(std::vector<int>& triangles) {
    const int n = static_cast<int>(u.size());
    remaining.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        remaining[static_cast<size_t>(i)] = i;
    int misses = 0;
    size_t at = 0;
    while (remaining.size() > 3) {
        const size_t count = remaining.size();
        if (misses >= static_cast<int>(count)) {
            const int flat = flatCorner();
            if (flat < 0)
                break;
            remaining.erase(remaining.begin() + flat);
            misses = 0;
            at = 0;
            continue;
        }
        const int previous = remaining[(at + count - 1) % count];
        const int current = remaining[at % count];
        const int next = remaining[(at + 1) % count];
        if (isEar(previous, current, next)) {
            triangles.insert(triangles.end(), {previous, current, next});
            remaining.erase(remaining.begin() + static_cast<long>(at % count));
            misses = 0;
            if (at >= remaining.size())
                at = 0;
        } else {
            at = (at + 1) % count;
            misses++;
        }
    }
    if (remaining.size() == 3 && turn(remaining[0], remaining[1], remaining[2]) == 0.0)
        return; // the last three in a line: a bridge's two visits, no area left
    for (size_t i = 1; i + 1 < remaining.size(); i++)
        triangles.insert(triangles.end(), {remaining[0], remaining[i], remaining[i + 1]});
}
