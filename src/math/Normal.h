#pragma once

class FloatArrayList;
class IntArrayList;

// Normal: vertex normals as the normalised sum of the normals of the polygons using each vertex.
class Normal {
public:
    // i0..i2: corner vertex indices per triangle; pn*: polygon normals (count from pnx);
    // vn*: per-vertex outputs, zeroed first; a vertex no polygon uses keeps (0, 0, 0)
    static void makeVerticesNormals(const IntArrayList* i0, const IntArrayList* i1, const IntArrayList* i2,
                                    const FloatArrayList* pnx, const FloatArrayList* pny, const FloatArrayList* pnz,
                                    FloatArrayList* vnx, FloatArrayList* vny, FloatArrayList* vnz);
};
