// Normal: polygon normals and the vertex normals summed from them.
#include "math/Normal.h"

#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"

#include <cmath>

static int smallest(int a, int b) {
    return a < b ? a : b;
}

void Normal::makeVerticesNormals(const IntArrayList* i0, const IntArrayList* i1, const IntArrayList* i2,
                                 const FloatArrayList* pnx, const FloatArrayList* pny, const FloatArrayList* pnz,
                                 FloatArrayList* vnx, FloatArrayList* vny, FloatArrayList* vnz) {
    if (!vnx || !vny || !vnz || !vnx->buffer || !vny->buffer || !vnz->buffer)
        return;
    const int vertexCount = smallest(vnx->size, smallest(vny->size, vnz->size));
    float* nx = vnx->buffer;
    float* ny = vny->buffer;
    float* nz = vnz->buffer;
    for (int v = 0; v < vertexCount; v++)
        nx[v] = ny[v] = nz[v] = 0.0f;

    if (i0 && i1 && i2 && pnx && pny && pnz && i0->buffer && i1->buffer && i2->buffer && pnx->buffer && pny->buffer &&
        pnz->buffer) {
        // The count comes from pnx; a shorter index or normal array bounds it, and a corner
        // index outside the vertex arrays (a broken mesh file) adds nothing.
        int polygonCount = smallest(pnx->size, smallest(pny->size, pnz->size));
        polygonCount = smallest(polygonCount, smallest(i0->size, smallest(i1->size, i2->size)));
        const int* corners[3] = {i0->buffer, i1->buffer, i2->buffer};
        for (int p = 0; p < polygonCount; p++) {
            for (int k = 0; k < 3; k++) {
                const int v = corners[k][p];
                if (v < 0 || v >= vertexCount)
                    continue;
                nx[v] += pnx->buffer[p];
                ny[v] += pny->buffer[p];
                nz[v] += pnz->buffer[p];
            }
        }
    }

    // Mended: a vertex that no polygon uses had length 0 and became 0/0 = NaN. A
    // zero-length (or non-finite) sum now stays (0, 0, 0). Pinned by
    // NormalTest.unusedVertexKeepsZeroNormal.
    for (int v = 0; v < vertexCount; v++) {
        const float length = std::sqrt(nx[v] * nx[v] + ny[v] * ny[v] + nz[v] * nz[v]);
        if (!(length > 0.0f) || !std::isfinite(length)) {
            nx[v] = ny[v] = nz[v] = 0.0f;
            continue;
        }
        nx[v] /= length;
        ny[v] /= length;
        nz[v] /= length;
    }
}
