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
    return TriangleWalk::fillTexturedRows(this, yStart, yEnd, &SpanKernels::drawBlended);
}
