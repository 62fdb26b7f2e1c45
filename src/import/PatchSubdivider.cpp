// Catmull-Clark subdivision of patch cages, with per-corner texture coordinates.
#include "import/PatchSubdivider.h"

#include <algorithm>

// Stores the position as doubles, and the returned index is its slot in x, y and z. That index is
// what addFace's corners refer to.
int PatchSubdivider::addPoint(float px, float py, float pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
    return static_cast<int>(x.size()) - 1;
}

bool PatchSubdivider::addFace(const int* faceCorners, const float* u, const float* v, int count, int tagOfFace) {
    // faceStart holds one more entry than there are faces, a leading 0 followed by each face's
    // end. faceSize and findEdges read faceStart[f + 1], so this first entry must exist before any
    // face is added.
    if (faceStart.empty())
        faceStart.push_back(0);
    const size_t start = corners.size();
    for (int i = 0; i < count; i++) {
        // An index that names no point discards everything this face has pushed so far. corners,
        // cornerU and cornerV therefore stay the same length as each other and end at the previous
        // face.
        if (faceCorners[i] < 0 || faceCorners[i] >= pointCount()) {
            corners.resize(start);
            cornerU.resize(start);
            cornerV.resize(start);
            return false;
        }
        // Only the first corner of a run is kept, together with its own u and v. For example,
        // corners 4, 4, 9 become 4, 9.
        if (corners.size() > start && corners.back() == faceCorners[i])
            continue; // a repeated neighbour would make an edge from a point to itself
        corners.push_back(faceCorners[i]);
        cornerU.push_back(u[i]);
        cornerV.push_back(v[i]);
    }
    // This also merges the wrap-around from the last corner back to the first. For example,
    // corners 5, 7, 9, 5 become 5, 7, 9.
    while (corners.size() > start + 1 && corners.back() == corners[start]) {
        corners.pop_back();
        cornerU.pop_back();
        cornerV.pop_back();
    }
    // A face that merges down to two corners, such as 3, 3, 4 becoming 3, 4, would form a
    // degenerate edge loop, so it is rolled back like a bad index.
    if (corners.size() < start + 3) {
        corners.resize(start);
        cornerU.resize(start);
        cornerV.resize(start);
        return false;
    }
    faceStart.push_back(static_cast<int>(corners.size()));
    faceTag.push_back(tagOfFace);
    return true;
}

// For example, a cube cage has 6 quads and 24 corners, which gives 24 quads at level 1, 96 at
// level 2 and 384 at level 3.
int64_t PatchSubdivider::quadsAt(int64_t cageCorners, int levels) {
    if (levels <= 0)
        return 0;
    int64_t quads = cageCorners;
    for (int level = 1; level < levels; level++)
        quads *= 4;
    return quads;
}

int64_t PatchSubdivider::cornerCount() const {
    return static_cast<int64_t>(corners.size());
}

int PatchSubdivider::pointCount() const {
    return static_cast<int>(x.size());
}

void PatchSubdivider::point(int index, float& px, float& py, float& pz) const {
    // Positions are held as doubles while subdividing and are narrowed to float only here.
    px = static_cast<float>(x[static_cast<size_t>(index)]);
    py = static_cast<float>(y[static_cast<size_t>(index)]);
    pz = static_cast<float>(z[static_cast<size_t>(index)]);
}

int PatchSubdivider::faceCount() const {
    return static_cast<int>(faceTag.size());
}

int PatchSubdivider::faceSize(int face) const {
    // This needs at least one added face, since faceStart is empty until then.
    return faceStart[static_cast<size_t>(face) + 1] - faceStart[static_cast<size_t>(face)];
}

int PatchSubdivider::corner(int face, int k) const {
    return corners[static_cast<size_t>(faceStart[static_cast<size_t>(face)] + k)];
}

void PatchSubdivider::uv(int face, int k, float& u, float& v) const {
    const size_t at = static_cast<size_t>(faceStart[static_cast<size_t>(face)] + k);
    u = cornerU[at];
    v = cornerV[at];
}

int PatchSubdivider::tag(int face) const {
    return faceTag[static_cast<size_t>(face)];
}

void PatchSubdivider::subdivide(int levels) {
    // Subdividing stops early when there are no faces. moveToLimit runs only after at least one
    // level, so every face is a quad when it runs, which its formula relies on. Level 0 leaves the
    // cage's positions as they are.
    for (int level = 0; level < levels && faceCount() > 0; level++)
        subdivideOnce();
    if (levels > 0 && faceCount() > 0)
        moveToLimit();
}

// Edges by sorting the corners' (lower point, higher point) keys: one pass and
// one sort, where a hash map of 1.3 million edges would cost several times more.
void PatchSubdivider::findEdges() {
    // key puts the lower point in the high 32 bits and the higher point in the low 32 bits. Both
    // directions of an edge therefore share a key: 7 to 3 and 3 to 7 both give (3 << 32) | 7.
    struct Side {
        uint64_t key;
        int corner, face;
    };
    std::vector<Side> sides;
    sides.reserve(corners.size());
    for (int f = 0; f < faceCount(); f++) {
        const int start = faceStart[static_cast<size_t>(f)], end = faceStart[static_cast<size_t>(f) + 1];
        for (int c = start; c < end; c++) {
            const uint32_t a = static_cast<uint32_t>(corners[static_cast<size_t>(c)]);
            // The last corner's side closes the loop back to the face's first corner.
            const uint32_t b = static_cast<uint32_t>(corners[static_cast<size_t>(c + 1 < end ? c + 1 : start)]);
            sides.push_back({uint64_t(std::min(a, b)) << 32 | std::max(a, b), c, f});
        }
    }
    std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) { return l.key < r.key; });
    edges.clear();
    cornerEdge.assign(corners.size(), -1);
    for (size_t i = 0; i < sides.size(); i++) {
        // Sorting groups each edge's sides together, so a new edge starts at each change of key.
        // edges thus come out ordered by (a, b), with a < b.
        if (i == 0 || sides[i].key != sides[i - 1].key)
            edges.push_back({static_cast<int>(sides[i].key >> 32), static_cast<int>(sides[i].key & 0xFFFFFFFFu), 0,
                             {-1, -1}});
        Edge& edge = edges.back();
        // Only the first two faces are recorded, but the count keeps rising. An edge shared by
        // three faces has faces == 3 and is treated as a boundary everywhere faces != 2 is tested.
        if (edge.faces < 2)
            edge.face[edge.faces] = sides[i].face;
        edge.faces++;
        // Each corner maps to the edge running to the next corner. subdivideOnce uses this to find
        // the edge points ahead of and behind the corner.
        cornerEdge[static_cast<size_t>(sides[i].corner)] = static_cast<int>(edges.size()) - 1;
    }
}

// One level. New points: the old points moved, then one per edge, then one
// per face, so that a face's quads can be written from indices alone.
void PatchSubdivider::subdivideOnce() {
    // Edge points need the edges of the current level, so the edges are found again on every
    // level.
    findEdges();
    const size_t points = x.size(), edgeCount = edges.size(), faces = faceTag.size();
    // New points are laid out as the moved old points, then the edge points, then the face points.
    // A cube of 8 points, 12 edges and 6 faces gives 26 points.
    const size_t total = points + edgeCount + faces;
    std::vector<double> nx(total), ny(total), nz(total);
    std::vector<float> faceU(faces), faceV(faces);

    // face points: the mean of the corners
    for (size_t f = 0; f < faces; f++) {
        const int start = faceStart[f], end = faceStart[f + 1];
        double sx = 0, sy = 0, sz = 0, su = 0, sv = 0;
        for (int c = start; c < end; c++) {
            const size_t p = static_cast<size_t>(corners[static_cast<size_t>(c)]);
            sx += x[p];
            sy += y[p];
            sz += z[p];
            su += cornerU[static_cast<size_t>(c)];
            sv += cornerV[static_cast<size_t>(c)];
        }
        const double n = end - start;
        nx[points + edgeCount + f] = sx / n;
        ny[points + edgeCount + f] = sy / n;
        nz[points + edgeCount + f] = sz / n;
        // The texture coordinates are averaged per face rather than per point, because they belong
        // to corners and a point on a seam has several.
        faceU[f] = static_cast<float>(su / n);
        faceV[f] = static_cast<float>(sv / n);
    }

    // edge points: the mean of the ends and the two face points; a boundary's midpoint
    for (size_t e = 0; e < edgeCount; e++) {
        const Edge& edge = edges[e];
        const size_t a = static_cast<size_t>(edge.a), b = static_cast<size_t>(edge.b), to = points + e;
        // The face points computed above are read here, so the face loop must run first. An edge
        // with one face, or with three or more, takes the midpoint of its ends.
        if (edge.faces == 2) {
            const size_t f0 = points + edgeCount + static_cast<size_t>(edge.face[0]);
            const size_t f1 = points + edgeCount + static_cast<size_t>(edge.face[1]);
            nx[to] = (x[a] + x[b] + nx[f0] + nx[f1]) / 4.0;
            ny[to] = (y[a] + y[b] + ny[f0] + ny[f1]) / 4.0;
            nz[to] = (z[a] + z[b] + nz[f0] + nz[f1]) / 4.0;
        } else {
            nx[to] = (x[a] + x[b]) / 2.0;
            ny[to] = (y[a] + y[b]) / 2.0;
            nz[to] = (z[a] + z[b]) / 2.0;
        }
    }

    // old points: (Q + 2R + (n - 3) P) / n inside, with Q the mean of the
    // face points round P and R the mean of its edges' midpoints; on a
    // boundary 3/4 P and 1/8 of each boundary neighbour
    std::vector<double> faceSum(points * 3, 0.0), midSum(points * 3, 0.0), rimSum(points * 3, 0.0);
    std::vector<int> facesAt(points, 0), edgeCountAt(points, 0), rimCount(points, 0);
    for (size_t f = 0; f < faces; f++)
        for (int c = faceStart[f]; c < faceStart[f + 1]; c++) {
            const size_t p = static_cast<size_t>(corners[static_cast<size_t>(c)]), fp = points + edgeCount + f;
            faceSum[p * 3] += nx[fp];
            faceSum[p * 3 + 1] += ny[fp];
            faceSum[p * 3 + 2] += nz[fp];
            // This counts corners rather than distinct faces, so a face that visits p twice adds
            // its face point twice.
            facesAt[p]++;
        }
    for (const Edge& edge : edges) {
        const size_t ends[2] = {static_cast<size_t>(edge.a), static_cast<size_t>(edge.b)};
        for (int side = 0; side < 2; side++) {
            const size_t p = ends[side], other = ends[1 - side];
            // The midpoints use the old positions, and each edge contributes to both of its ends.
            midSum[p * 3] += (x[p] + x[other]) / 2.0;
            midSum[p * 3 + 1] += (y[p] + y[other]) / 2.0;
            midSum[p * 3 + 2] += (z[p] + z[other]) / 2.0;
            edgeCountAt[p]++;
            if (edge.faces != 2) {
                rimSum[p * 3] += x[other];
                rimSum[p * 3 + 1] += y[other];
                rimSum[p * 3 + 2] += z[other];
                rimCount[p]++;
            }
        }
    }
    for (size_t p = 0; p < points; p++) {
        const double at[3] = {x[p], y[p], z[p]};
        double moved[3] = {at[0], at[1], at[2]};
        const int n = edgeCountAt[p];
        // The interior rule is used only when p has no boundary edge, a valence of at least 3 and
        // some face. With n = 4 it reduces to (Q + 2R + P) / 4. Points with one boundary edge or
        // more than two, and points that no face uses, keep their place.
        if (rimCount[p] == 0 && n >= 3 && facesAt[p] > 0) {
            for (int k = 0; k < 3; k++)
                moved[k] = (faceSum[p * 3 + k] / facesAt[p] + 2.0 * midSum[p * 3 + k] / n + (n - 3) * at[k]) / n;
        } else if (rimCount[p] == 2) {
            for (int k = 0; k < 3; k++)
                moved[k] = 0.75 * at[k] + 0.125 * rimSum[p * 3 + k];
        }
        nx[p] = moved[0];
        ny[p] = moved[1];
        nz[p] = moved[2];
    }

    // every corner of a face becomes a quad: corner, edge point ahead, face point, edge point behind
    std::vector<int> newStart, newCorners, newTag;
    std::vector<float> newU, newV;
    // Each old corner becomes one quad of four corners, which is what these reserves size for.
    newStart.reserve(corners.size() + 1);
    newCorners.reserve(corners.size() * 4);
    newU.reserve(corners.size() * 4);
    newV.reserve(corners.size() * 4);
    newTag.reserve(corners.size());
    newStart.push_back(0);
    for (size_t f = 0; f < faces; f++) {
        const int start = faceStart[f], size = faceStart[f + 1] - start;
        for (int i = 0; i < size; i++) {
            const size_t c = static_cast<size_t>(start + i);
            const size_t ahead = static_cast<size_t>(start + (i + 1) % size);
            const size_t behind = static_cast<size_t>(start + (i + size - 1) % size);
            // The quad runs from the corner to the edge point towards the next corner
            // (cornerEdge[c]), then the face point, then the edge point from the previous corner
            // (cornerEdge[behind]). This keeps the face's winding.
            const int quad[4] = {corners[c], static_cast<int>(points) + cornerEdge[c],
                                 static_cast<int>(points + edgeCount + f),
                                 static_cast<int>(points) + cornerEdge[behind]};
            // Each edge point's texture coordinates are the midpoint of the two corners'
            // coordinates within this face. The centre takes the face's mean.
            const float u[4] = {cornerU[c], (cornerU[c] + cornerU[ahead]) * 0.5f, faceU[f],
                                (cornerU[behind] + cornerU[c]) * 0.5f};
            const float v[4] = {cornerV[c], (cornerV[c] + cornerV[ahead]) * 0.5f, faceV[f],
                                (cornerV[behind] + cornerV[c]) * 0.5f};
            for (int k = 0; k < 4; k++) {
                newCorners.push_back(quad[k]);
                newU.push_back(u[k]);
                newV.push_back(v[k]);
            }
            newStart.push_back(static_cast<int>(newCorners.size()));
            newTag.push_back(faceTag[f]);
        }
    }
    // The new level replaces the old one. edges and cornerEdge now describe the previous level
    // until findEdges runs again.
    x.swap(nx);
    y.swap(ny);
    z.swap(nz);
    faceStart.swap(newStart);
    corners.swap(newCorners);
    cornerU.swap(newU);
    cornerV.swap(newV);
    faceTag.swap(newTag);
}

// The limit of a quad mesh's point of valence n inside the surface:
// (n^2 P + 4 (sum of edge neighbours) + (sum of the quads' opposite corners))
// / (n (n + 5)); on a boundary curve (previous + 4 P + next) / 6.
void PatchSubdivider::moveToLimit() {
    // Edges are rebuilt because the last subdivideOnce replaced the mesh. The loop over four
    // corners below assumes every face is a quad.
    findEdges();
    const size_t points = x.size();
    std::vector<double> edgeSum(points * 3, 0.0), oppositeSum(points * 3, 0.0), rimSum(points * 3, 0.0);
    std::vector<int> edgeCountAt(points, 0), quadCount(points, 0), rimCount(points, 0);
    for (const Edge& edge : edges) {
        const size_t ends[2] = {static_cast<size_t>(edge.a), static_cast<size_t>(edge.b)};
        for (int side = 0; side < 2; side++) {
            const size_t p = ends[side], other = ends[1 - side];
            edgeSum[p * 3] += x[other];
            edgeSum[p * 3 + 1] += y[other];
            edgeSum[p * 3 + 2] += z[other];
            edgeCountAt[p]++;
            if (edge.faces != 2) {
                rimSum[p * 3] += x[other];
                rimSum[p * 3 + 1] += y[other];
                rimSum[p * 3 + 2] += z[other];
                rimCount[p]++;
            }
        }
    }
    for (size_t f = 0; f < faceTag.size(); f++) {
        const int start = faceStart[f];
        for (int i = 0; i < 4; i++) {
            const size_t p = static_cast<size_t>(corners[static_cast<size_t>(start + i)]);
            // Each quad around p contributes the corner diagonal to p.
            const size_t opposite = static_cast<size_t>(corners[static_cast<size_t>(start + (i + 2) % 4)]);
            oppositeSum[p * 3] += x[opposite];
            oppositeSum[p * 3 + 1] += y[opposite];
            oppositeSum[p * 3 + 2] += z[opposite];
            quadCount[p]++;
        }
    }
    for (size_t p = 0; p < points; p++) {
        double* at[3] = {&x[p], &y[p], &z[p]};
        const int n = edgeCountAt[p];
        // quadCount equals n around a closed fan. A quad that touches p twice breaks this
        // equality, and p then stays where it is. With n = 4 the weights are 16 on P, 4 on each of
        // the 4 neighbours and 1 on each of the 4 diagonals, which sum to 36 = 4 × 9.
        if (rimCount[p] == 0 && n >= 3 && quadCount[p] == n) {
            for (int k = 0; k < 3; k++)
                *at[k] = (double(n) * n * *at[k] + 4.0 * edgeSum[p * 3 + k] + oppositeSum[p * 3 + k]) / (n * (n + 5.0));
        } else if (rimCount[p] == 2) {
            for (int k = 0; k < 3; k++)
                *at[k] = (rimSum[p * 3 + k] + 4.0 * *at[k]) / 6.0;
        }
    }
}
