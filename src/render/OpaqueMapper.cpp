// OpaqueMapper: the opaque perspective-correct triangle fill with its depth test.
#include "render/OpaqueMapper.h"

#include "render/TriangleWalk.h"
#include "render/SpanKernels.h"
#include "render/ScreenTriangle.h"

#include <cstddef>

void OpaqueMapper::clearBuffers(unsigned int* pixels, float* depth, int width, int height, unsigned int colour,
                                     bool clearPixels, float farDepth) {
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

void OpaqueMapper::drawTriangle(ScreenTriangle* t) {
    TriangleWalk::draw(this, t, false);
}

int OpaqueMapper::fillRows(int yStart, int yEnd) {
    return TriangleWalk::fillTexturedRows(this, yStart, yEnd, &SpanKernels::drawOpaque);
}
