#pragma once

#include "render/Clipping3d.h"
#include "render/ScreenTriangle.h"

#include <cstddef>
#include <vector>

class BandRenderer;

// TriangleBatch: the drawing phase of one frame. The objects clip and project their triangles with the batch's
// clipper into its scratch record and append them here, in drawing order; the fill (BandRenderer) draws them,
// each thread its own rows, as they are published, so the projection runs once however many threads fill.
// The clipper's state is written for every triangle while the fill threads run: the batch keeps whole cache
// lines to itself, so no other thread's data shares them.
class alignas(64) TriangleBatch {
public:
    enum { PREFETCH_AHEAD = 48 }; // triangles whose storage add asks for before writing it
    void begin(int width, int height, float nearZ, float farZ); // clipper set up for the frame, no triangles
    void add(const ScreenTriangle& triangle, bool transparent); // appended after those already there
    // The rows a mapper would walk for a triangle, yFirst ... yEnd - 1 (as TriangleWalk computes them); an
    // empty range for a triangle the mappers drop for its coordinates.
    static void rowsOf(const ScreenTriangle& triangle, int* yFirst, int* yEnd);
    std::size_t getCount() const; // triangles appended since begin

    Clipping3d clipper;                    // the frame's clipper
    ScreenTriangle triangle;               // scratch record the clipper projects into
    std::vector<ScreenTriangle> triangles; // screen triangles in drawing order
    std::vector<unsigned char> blended;    // 1: drawn by the blending mapper
    std::vector<int> rows;                 // yFirst, yEnd of each triangle, for a quick skip
    BandRenderer* stream = nullptr;        // set while a renderer fills the frame as it grows (startFrame)
};
