#include "render/TMapare.h"

#include "render/PerspectiveSetup.h"
#include "render/TPolytri.h"

#include <cstddef>

TMapare* TMapare::getInstance()
{
    static TMapare* instance = new TMapare();
    return instance;
}

void TMapare::clearBuffers(unsigned int* pixels, float* depth, int width, int height,
                           unsigned int colour, bool clearPixels, float farDepth)
{
    if (width <= 0 || height < 0)
        return;
    // The two slack rows below the picture are cleared too, so no read of them ever sees stale values.
    std::size_t count = (std::size_t)width * ((std::size_t)height + 2);
    if (depth != nullptr)
        for (std::size_t i = 0; i < count; ++i)
            depth[i] = farDepth;
    if (clearPixels && pixels != nullptr)
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = colour;
}

void TMapare::bindTarget(unsigned int* pixelBuffer, float* depthBuffer, int widthInPixels, int height)
{
    pixels = pixelBuffer;
    depth = depthBuffer;
    width = widthInPixels;
    lastRow = height - 1;
}

void TMapare::drawtpolyperspsubtri(TPolytri* t)
{
    PerspectiveSetup::draw(this, t, false);
}

void TMapare::swapFloat(float* a, float* b)
{
    float keep = *a;
    *a = *b;
    *b = keep;
}

// One opaque span. Per pixel: one division for z, the strict depth test, and only for a pixel that passes
// the texel fetch (two truncations) and the two stores. 1/z, u/z and v/z are stepped by one addition each,
// in pixel order, so every pixel gets exactly the value of the plain running sum.
//
// Texel index: (trunc(v) * textureWidth + trunc(u)) AND 0xFFFFF in unsigned 32-bit arithmetic. Mended: the
// mask alone allowed reads up to 2^20 texels past a smaller texture (u at the texture width, v at its height,
// coordinates outside 0 ... 1); an index at or beyond the texel count is now reduced modulo that count, so
// every index inside the texture reads the same texel as before and no read leaves the texture.
static void drawOpaqueSpan(unsigned int* __restrict pixels, float* __restrict depth, int count,
                           float iz, float uz, float vz, float dIz, float dUz, float dVz,
                           const unsigned int* __restrict texture, unsigned int textureWidth, unsigned int texels)
{
    for (int i = 0; i < count; ++i) {
        float z = 1.0f / iz;
        if (depth[i] > z) {
            unsigned int n = (PerspectiveSetup::truncIndex(vz * z) * textureWidth + PerspectiveSetup::truncIndex(uz * z))
                             & 0xFFFFFu;
            if (n >= texels)
                n %= texels;
            pixels[i] = texture[n];
            depth[i] = z;
        }
        iz += dIz;
        uz += dUz;
        vz += dVz;
    }
}

int TMapare::drawtpolyperspsubtriseg(int yStart, int yEnd)
{
    const unsigned int* const tex = texture;
    const unsigned int tw = (unsigned int)textureWidth, texels = textureTexels;
    const float dIz = dIzDx, dUz = dUzDx, dVz = dVzDx;
    if (tex == nullptr || texels == 0u)
        return yEnd;
    return PerspectiveSetup::fillRows(this, yStart, yEnd,
        [=](unsigned int* px, float* dp, int count, float iz, float uz, float vz) {
            drawOpaqueSpan(px, dp, count, iz, uz, vz, dIz, dUz, dVz, tex, tw, texels);
        });
}
