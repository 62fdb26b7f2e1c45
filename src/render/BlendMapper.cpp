// BlendMapper: the blended triangle fill (47 % texel over 53 % of the pixel), with a depth write.
#include "render/BlendMapper.h"

#include "render/TriangleWalk.h"
#include "render/SpanKernels.h"
#include "render/ScreenTriangle.h"

void BlendMapper::drawTriangle(ScreenTriangle* t) {
    TriangleWalk::draw(this, t, true);
}

unsigned int BlendMapper::blend(unsigned int texel, unsigned int pixel) {
    return SpanKernels::blend(texel, pixel);
}

int BlendMapper::fillRows(int yStart, int yEnd) {
    const unsigned int* const tex = texture;
    const unsigned int tw = textureWidth, texels = textureTexels;
    const float dIz = dIzDx, dUz = dUzDx, dVz = dVzDx;
    if (tex == nullptr || texels == 0u)
        return yEnd;
    return TriangleWalk::fillRows(
        this, yStart, yEnd, [=](unsigned int* px, float* dp, int count, float iz, float uz, float vz) {
            SpanKernels::drawBlended({px, dp, count, iz, uz, vz, dIz, dUz, dVz, tex, tw, texels});
        });
}
