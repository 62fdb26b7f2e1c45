#pragma once

#include <cstdint>
#include <vector>

// PatchSubdivider: Catmull-Clark subdivision of a cage of polygons, the
// subdivision patches of a modelling program, into the smooth surface it
// shows. Each level splits every face of n corners into n quads (a face point,
// the edge points and the corner's moved point); after the last level every
// point goes to its place on the limit surface. Edges with one face (or more
// than two) are boundaries: they stay B-spline curves, and points where more
// or fewer than two boundary edges meet stay where they are. Texture
// coordinates belong to each face's corners and are interpolated linearly
// within the face, so UV seams stay seams. Level 0 keeps the cage.
class PatchSubdivider {
public:
    int addPoint(float x, float y, float z); // its index
    // corners: count point indices in the face's order; u, v: their texture
    // coordinates; tag: carried to every face made from this one. Repeated
    // neighbouring corners are merged; false (nothing added) when fewer than
    // three corners remain or a corner names no point.
    bool addFace(const int* corners, const float* u, const float* v, int count, int tag);
    void subdivide(int levels); // levels >= 0

    // Quads a cage of this many corners becomes after levels levels (0 at
    // level 0): one per corner at level 1, four times as many each level on.
    static int64_t quadsAt(int64_t cageCorners, int levels);
    int64_t cornerCount() const; // of the faces as they are now

    int pointCount() const;
    void point(int index, float& x, float& y, float& z) const;
    int faceCount() const;
    int faceSize(int face) const;                  // corners of the face: 4 after any level
    int corner(int face, int k) const;             // point index of corner k
    void uv(int face, int k, float& u, float& v) const;
    int tag(int face) const;

private:
    struct Edge {
        int a, b;    // its points, a < b
        int faces;   // faces along it (a face running along it twice counts twice)
        int face[2]; // the first two
    };
    void findEdges();  // edges, and cornerEdge: the edge from each corner to the next
    void subdivideOnce();
    void moveToLimit();

    std::vector<double> x, y, z;           // point positions
    std::vector<int> faceStart;            // face f's corners are faceStart[f] ... faceStart[f + 1] - 1
    std::vector<int> corners;              // point of each corner
    std::vector<float> cornerU, cornerV;   // texture coordinates of each corner
    std::vector<int> faceTag;              // per face
    std::vector<Edge> edges;               // of the current level
    std::vector<int> cornerEdge;           // per corner
};
