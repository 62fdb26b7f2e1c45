#pragma once

#include "render/ScreenTriangle.h"
#include "render/SpanKernels.h"

#include <cmath>
#include <cstddef>

// TriangleWalk: the triangle setup and the row walk shared by the two texture mappers (OpaqueMapper,
// BlendMapper). Both mappers carry the same edge-state fields; only the pixel write differs, so the
// mapper hands its span routine to fillRows.
//
// The rules that fix the picture: corners are shifted by +0.5, so a pixel in column c and row y takes its
// attributes at X = c + 1, Y = y + 1; rows and columns truncate toward zero; spans and rows are half-open;
// 1/z, u/z and v/z are linear in screen space with plane gradients from the three corners.
class TriangleWalk {
public:
    // True when x can be truncated to an int without undefined behaviour (false for NaN and infinities).
    static bool fitsInt(float x) { return x > -2147483648.0f && x < 2147483648.0f; }

    // Sets up the triangle and fills its two parts through m->fillRows.
    // skipThin: the transparent mapper's extra exit for triangles within one pixel row or one pixel column.
    template <class Mapper> static void draw(Mapper* m, const ScreenTriangle* t, bool skipThin);

    // Row walk of fillRows: for rows yStart ... yEnd - 1 calls
    // span(pixels, depth, count, iz, uz, vz) with the first pixel of the span and advances the edge state.
    template <class Mapper, class Span> static int fillRows(Mapper* m, int yStart, int yEnd, Span span);

    // fillRows with each span drawn by drawSpan (one of SpanKernels' routines) from the mapper's texture;
    // a triangle without texels draws nothing.
    template <class Mapper>
    static int fillTexturedRows(Mapper* m, int yStart, int yEnd, void (*drawSpan)(const SpanKernels::Span&));

    // True when some row low ... high - 1 (low >= 0) lies in a band whose slot is set in mask: rows are cut
    // into bands of bandRows, band k in slot k % bandCount.
    static bool anyBandInMask(unsigned long long mask, long long bandRows, int bandCount, long long low,
                              long long high) {
        const long long band = low / bandRows;
        int slot = (int)(band % bandCount);
        for (long long start = band * bandRows; start < high; start += bandRows) {
            if ((mask >> slot) & 1u)
                return true;
            slot = slot + 1 == bandCount ? 0 : slot + 1;
        }
        return false;
    }

private:
    template <class Mapper>
    static void swapVertices(Mapper* m, float* a, float* b); // five values per vertex: X, Y, IZ, UZ, VZ

    template <class Mapper> static void setLeftEdge(Mapper* m, float slope, const float* vertex, float prestep);

    template <class Mapper>
    static void advanceEdges(Mapper* m, float rows); // several rows at once, for rows off the picture

    // True when some screen row in yFirst ... yEnd - 1 inside the picture is one of the mapper's bands.
    template <class Mapper> static bool touchesBands(const Mapper* m, int yFirst, int yEnd);
};

template <class Mapper> bool TriangleWalk::touchesBands(const Mapper* m, int yFirst, int yEnd) {
    if (m->bandCount <= 1)
        return true;
    if (m->bandMask == 0)
        return false;
    const long long low = yFirst > 0 ? yFirst : 0;
    const long long high = yEnd < m->lastRow + 1 ? yEnd : (long long)m->lastRow + 1;
    if (low >= high)
        return false;
    const long long rows = m->bandRows;
    if (high - low >= rows * m->bandCount)
        return true;
    return anyBandInMask(m->bandMask, rows, m->bandCount, low, high);
}

template <class Mapper> void TriangleWalk::swapVertices(Mapper* m, float* a, float* b) {
    for (int k = 0; k < 5; ++k)
        m->swapFloat(&a[k], &b[k]);
}

template <class Mapper> void TriangleWalk::setLeftEdge(Mapper* m, float slope, const float* vertex, float prestep) {
    m->dxLeft = slope;
    m->dIzLeft = slope * m->dIzDx + m->dIzDy;
    m->dUzLeft = slope * m->dUzDx + m->dUzDy;
    m->dVzLeft = slope * m->dVzDx + m->dVzDy;
    m->xLeft = vertex[0] + slope * prestep;
    m->izLeft = vertex[2] + m->dIzLeft * prestep;
    m->uzLeft = vertex[3] + m->dUzLeft * prestep;
    m->vzLeft = vertex[4] + m->dVzLeft * prestep;
}

template <class Mapper> void TriangleWalk::advanceEdges(Mapper* m, float rows) {
    m->xLeft += m->dxLeft * rows;
    m->xRight += m->dxRight * rows;
    m->izLeft += m->dIzLeft * rows;
    m->uzLeft += m->dUzLeft * rows;
    m->vzLeft += m->dVzLeft * rows;
}

template <class Mapper> void TriangleWalk::draw(Mapper* m, const ScreenTriangle* t, bool skipThin) {
    m->texture = t->texture;
    m->textureTexels = t->texture != nullptr ? t->textureTexels : 0u;
    m->textureWidth = t->textureWidth;
    // Mended: a texture without texels (null buffer or no size) is never read; the triangle is not drawn.
    if (m->textureTexels == 0u)
        return;
    if (m->pixels == nullptr || m->depth == nullptr || m->width <= 0 || m->lastRow < 0)
        return;

    // Per vertex: X, Y (shifted by +0.5), 1/z, u/z, v/z.
    float v1[5], v2[5], v3[5];
    const float xs[3] = {t->x1, t->x2, t->x3}, ys[3] = {t->y1, t->y2, t->y3}, zs[3] = {t->z1, t->z2, t->z3};
    const float us[3] = {t->u1, t->u2, t->u3}, vs[3] = {t->v1, t->v2, t->v3};
    float* vertex[3] = {v1, v2, v3};
    for (int k = 0; k < 3; ++k) {
        vertex[k][0] = xs[k] + 0.5f;
        vertex[k][1] = ys[k] + 0.5f;
        vertex[k][2] = 1.0f / zs[k];
        vertex[k][3] = us[k] * vertex[k][2];
        vertex[k][4] = vs[k] * vertex[k][2];
    }
    if (v1[1] > v2[1])
        swapVertices(m, v1, v2);
    if (v1[1] > v3[1])
        swapVertices(m, v1, v3);
    if (v2[1] > v3[1])
        swapVertices(m, v2, v3);
    const float X1 = v1[0], Y1 = v1[1], X2 = v2[0], Y2 = v2[1], X3 = v3[0], Y3 = v3[1];

    // Mended: rows and columns are truncated to int below; a corner at an infinite, NaN or huge
    // coordinate (a piece touching z = 0, a broken mesh) would make that undefined. Such triangles are dropped.
    if (!fitsInt(X1) || !fitsInt(X2) || !fitsInt(X3) || !fitsInt(Y1) || !fitsInt(Y2) || !fitsInt(Y3))
        return;
    const int iY1 = (int)Y1, iY2 = (int)Y2, iY3 = (int)Y3;
    if (!touchesBands(m, iY1, iY3))
        return; // none of this thread's rows: nothing below would be drawn
    if (skipThin) {
        bool oneRow = iY1 == iY2 && iY2 == iY3;
        bool oneColumn = (int)X1 == (int)X2 && (int)X2 == (int)X3;
        if (oneRow || oneColumn)
            return;
    }

    const float D = (Y2 - Y1) * (X3 - X1) - (X2 - X1) * (Y3 - Y1);
    if (D == 0.0f)
        return;
    const float r = 1.0f / D;

    m->dIzDx = ((Y2 - Y1) * (v3[2] - v1[2]) - (Y3 - Y1) * (v2[2] - v1[2])) * r;
    m->dUzDx = ((Y2 - Y1) * (v3[3] - v1[3]) - (Y3 - Y1) * (v2[3] - v1[3])) * r;
    m->dVzDx = ((Y2 - Y1) * (v3[4] - v1[4]) - (Y3 - Y1) * (v2[4] - v1[4])) * r;
    m->dIzDy = ((v2[2] - v1[2]) * (X3 - X1) - (v3[2] - v1[2]) * (X2 - X1)) * r;
    m->dUzDy = ((v2[3] - v1[3]) * (X3 - X1) - (v3[3] - v1[3]) * (X2 - X1)) * r;
    m->dVzDy = ((v2[4] - v1[4]) * (X3 - X1) - (v3[4] - v1[4]) * (X2 - X1)) * r;

    // Each slope is defined only where its edge spans some height; the branches below read only defined ones.
    float s12 = 0.0f, s13 = 0.0f, s23 = 0.0f;
    if (Y1 < Y2)
        s12 = (X2 - X1) / (Y2 - Y1);
    if (Y1 < Y3)
        s13 = (X3 - X1) / (Y3 - Y1);
    if (Y2 < Y3)
        s23 = (X3 - X2) / (Y3 - Y2);

    bool longEdgeRight;
    if (Y2 == Y3)
        longEdgeRight = X3 > X2;
    else if (Y1 == Y2)
        longEdgeRight = X1 > X2;
    else
        longEdgeRight = s13 > s12;

    const float p1 = 1.0f - (Y1 - (float)iY1);
    const float p2 = 1.0f - (Y2 - (float)iY2);

    if (longEdgeRight) {
        m->dxRight = s13;
        m->xRight = X1 + s13 * p1;
        if (iY1 < iY2) {
            setLeftEdge(m, s12, v1, p1);
            m->fillRows(iY1, iY2);
        }
        if (iY2 < iY3) {
            setLeftEdge(m, s23, v2, p2);
            m->fillRows(iY2, iY3);
        }
    } else {
        setLeftEdge(m, s13, v1, p1);
        if (iY1 < iY2) {
            m->dxRight = s12;
            m->xRight = X1 + s12 * p1;
            m->fillRows(iY1, iY2);
        }
        if (iY2 < iY3) {
            m->dxRight = s23;
            m->xRight = X2 + s23 * p2;
            m->fillRows(iY2, iY3);
        }
    }
}

// Mended: rows and columns are limited to the picture. Float rounding of an edge, or a triangle that never
// went through the clipper, used to write outside the buffers. Spans are cut at column width - 1 and rows at
// lastRow without touching any value, so the pixels inside are exactly those of the uncut triangle. Rows
// below the picture and spans starting left of it (neither happens for a triangle that passed the clipper's
// screen test) are skipped by stepping the running values with one multiplication, equal up to rounding.
template <class Mapper, class Span> int TriangleWalk::fillRows(Mapper* m, int yStart, int yEnd, Span span) {
    long long y = yStart;
    if (y < 0) {
        long long firstVisible = yEnd < 0 ? yEnd : 0;
        advanceEdges(m, (float)(firstVisible - y));
        y = firstVisible;
    }
    const long long yStop = yEnd < m->lastRow + 1 ? yEnd : m->lastRow + 1;
    const int width = m->width;
    const float widthF = (float)width;
    unsigned int* const pixels = m->pixels;
    float* const depth = m->depth;
    float xLeft = m->xLeft, xRight = m->xRight;
    float izLeft = m->izLeft, uzLeft = m->uzLeft, vzLeft = m->vzLeft;
    const float dxLeft = m->dxLeft, dxRight = m->dxRight;
    const float dIzLeft = m->dIzLeft, dUzLeft = m->dUzLeft, dVzLeft = m->dVzLeft;
    const float dIzDx = m->dIzDx, dUzDx = m->dUzDx, dVzDx = m->dVzDx;

    // Rows of other threads' bands are stepped with the same additions as drawn ones, so every row sees the
    // edge values a single thread would.
    // The band of each row is followed as the rows advance (no division per row: the walk is the hot loop).
    const bool allRows = m->bandCount <= 1;
    const long long bandRows = m->bandRows;
    long long bandEnd = yStop; // first row past the current band
    int bandSlot = 0;          // the current band's place among the mapper's bandCount
    bool drawsRows = true;     // whether the current band is this mapper's
    if (!allRows && y < yStop) {
        const long long band = y / bandRows;
        bandEnd = (band + 1) * bandRows;
        bandSlot = (int)(band % m->bandCount);
        drawsRows = ((m->bandMask >> bandSlot) & 1u) != 0;
    }
    for (; y < yStop; ++y) {
        if (y == bandEnd) {
            bandEnd += bandRows;
            bandSlot = bandSlot + 1 == m->bandCount ? 0 : bandSlot + 1;
            drawsRows = ((m->bandMask >> bandSlot) & 1u) != 0;
        }
        if (!drawsRows) {
            const long long skipEnd = bandEnd < yStop ? bandEnd : yStop;
            for (; y < skipEnd; ++y) {
                xLeft += dxLeft;
                xRight += dxRight;
                izLeft += dIzLeft;
                uzLeft += dUzLeft;
                vzLeft += dVzLeft;
            }
            --y; // the outer loop's ++y
            continue;
        }
        // trunc toward zero, limited to 0 ... width; NaN gives 0 (an empty or skipped span)
        int ixl = xLeft > 0.0f ? (xLeft < widthF ? (int)xLeft : width) : 0;
        int ixr = xRight > 0.0f ? (xRight < widthF ? (int)xRight : width) : 0;
        if (ixl < ixr) {
            float o = 1.0f - (xLeft - (float)ixl);
            float skipped = 0.0f;
            if (xLeft <= -1.0f) { // span starts left of the picture: begin at column 0
                o = 1.0f - (xLeft - std::trunc(xLeft));
                skipped = -std::trunc(xLeft);
            }
            float iz = izLeft + dIzDx * o;
            float uz = uzLeft + dUzDx * o;
            float vz = vzLeft + dVzDx * o;
            if (skipped != 0.0f) {
                iz += dIzDx * skipped;
                uz += dUzDx * skipped;
                vz += dVzDx * skipped;
            }
            std::size_t first = (std::size_t)(m->lastRow - y) * (std::size_t)width + (std::size_t)ixl;
            span(pixels + first, depth + first, ixr - ixl, iz, uz, vz);
        }
        xLeft += dxLeft;
        xRight += dxRight;
        izLeft += dIzLeft;
        uzLeft += dUzLeft;
        vzLeft += dVzLeft;
    }
    m->xLeft = xLeft;
    m->xRight = xRight;
    m->izLeft = izLeft;
    m->uzLeft = uzLeft;
    m->vzLeft = vzLeft;
    if (y < yEnd)
        advanceEdges(m, (float)(yEnd - y));
    return yEnd;
}

template <class Mapper>
int TriangleWalk::fillTexturedRows(Mapper* m, int yStart, int yEnd, void (*drawSpan)(const SpanKernels::Span&)) {
    const unsigned int* const tex = m->texture;
    const unsigned int tw = m->textureWidth, texels = m->textureTexels;
    const float dIz = m->dIzDx, dUz = m->dUzDx, dVz = m->dVzDx;
    if (tex == nullptr || texels == 0u)
        return yEnd;
    return fillRows(m, yStart, yEnd, [=](unsigned int* px, float* dp, int count, float iz, float uz, float vz) {
        drawSpan({px, dp, count, iz, uz, vz, dIz, dUz, dVz, tex, tw, texels});
    });
}
