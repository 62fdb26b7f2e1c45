#include "render/TTransparentMapare.h"

#include "render/PerspectiveSetup.h"
#include "render/TPolytri.h"

#include <cstddef>

TTransparentMapare* TTransparentMapare::getInstance()
{
    static TTransparentMapare* instance = new TTransparentMapare();
    return instance;
}

void TTransparentMapare::bindTarget(unsigned int* pixelBuffer, float* depthBuffer, int widthInPixels, int height)
{
    pixels = pixelBuffer;
    depth = depthBuffer;
    width = widthInPixels;
    lastRow = height - 1;
}

void TTransparentMapare::drawtpolyperspsubtri(TPolytri* t)
{
    PerspectiveSetup::draw(this, t, true);
}

void TTransparentMapare::swapFloat(float* a, float* b)
{
    float keep = *a;
    *a = *b;
    *b = keep;
}

// Per 8-bit channel: d + floor(((t - d) * 30583 + 32768) / 65536), the shift rounding toward minus infinity.
// The result always lies between d and t, so no channel carries into the next.
unsigned int TTransparentMapare::blend(unsigned int texel, unsigned int pixel)
{
    unsigned int result = 0u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int t = (int)((texel >> shift) & 0xFFu);
        int d = (int)((pixel >> shift) & 0xFFu);
        int c = d + (((t - d) * 30583 + 32768) >> 16);
        result |= (unsigned int)c << shift;
    }
    return result;
}

// One blended span: as the opaque span (one division per pixel, depth test before the texel fetch,
// running sums in pixel order), then the blend and the depth write.
//
// Texel index: trunc(v) * textureWidth + trunc(u) in unsigned 32-bit arithmetic, with no mask. Mended: this
// index had no bound at all; one at or beyond the texel count is now reduced modulo that count, so indices
// inside the texture read the same texel as before and no read leaves the texture.
static void drawBlendedSpan(unsigned int* __restrict pixels, float* __restrict depth, int count,
                            float iz, float uz, float vz, float dIz, float dUz, float dVz,
                            const unsigned int* __restrict texture, unsigned int textureWidth, unsigned int texels)
{
    for (int i = 0; i < count; ++i) {
        float z = 1.0f / iz;
        if (depth[i] > z) {
            unsigned int n = PerspectiveSetup::truncIndex(vz * z) * textureWidth + PerspectiveSetup::truncIndex(uz * z);
            if (n >= texels)
                n %= texels;
            pixels[i] = TTransparentMapare::blend(texture[n], pixels[i]);
            depth[i] = z;
        }
        iz += dIz;
        uz += dUz;
        vz += dVz;
    }
}

int TTransparentMapare::drawtpolyperspsubtriseg(int yStart, int yEnd)
{
    const unsigned int* const tex = texture;
    const unsigned int tw = (unsigned int)textureWidth, texels = textureTexels;
    const float dIz = dIzDx, dUz = dUzDx, dVz = dVzDx;
    if (tex == nullptr || texels == 0u)
        return yEnd;
    return PerspectiveSetup::fillRows(this, yStart, yEnd,
        [=](unsigned int* px, float* dp, int count, float iz, float uz, float vz) {
            drawBlendedSpan(px, dp, count, iz, uz, vz, dIz, dUz, dVz, tex, tw, texels);
        });
}
