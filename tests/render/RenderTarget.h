#pragma once

#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"
#include "render/BlendMapper.h"

#include <cstddef>
#include <vector>

using std::size_t;

// A small picture for the mapper tests: width x (height + 2) pixels and depths, as the scene allocates
// them, with guard words before and after each buffer to see writes outside it.
struct RenderTarget {
    static const int kGuard = 256;
    static constexpr unsigned int kPixelGuard = 0xDEADBEEFu;
    static constexpr float kDepthGuard = -7.0f;

    int width, height;
    std::vector<unsigned int> pixelStore;
    std::vector<float> depthStore;

    RenderTarget(int w, int h, unsigned int background = 0u)
        : width(w), height(h), pixelStore((size_t)w * (h + 2) + 2 * kGuard, kPixelGuard),
          depthStore((size_t)w * (h + 2) + 2 * kGuard, kDepthGuard) {
        OpaqueMapper::clearBuffers(pixels(), depth(), w, h, background, true, 40.0f);
    }

    unsigned int* pixels() { return pixelStore.data() + kGuard; }
    float* depth() { return depthStore.data() + kGuard; }
    unsigned int pixelAtBufferRow(int row, int column) { return pixels()[row * width + column]; }
    float depthAtBufferRow(int row, int column) { return depth()[row * width + column]; }
    // Screen row y counts from the bottom of the picture.
    unsigned int pixelAt(int column, int y) { return pixelAtBufferRow(height - 1 - y, column); }
    float depthAt(int column, int y) { return depthAtBufferRow(height - 1 - y, column); }

    bool guardsIntact() const {
        size_t n = pixelStore.size();
        for (size_t i = 0; i < (size_t)kGuard; ++i) {
            if (pixelStore[i] != kPixelGuard || pixelStore[n - 1 - i] != kPixelGuard)
                return false;
            if (depthStore[i] != kDepthGuard || depthStore[n - 1 - i] != kDepthGuard)
                return false;
        }
        return true;
    }

    int countPixelsNot(unsigned int background) {
        int count = 0;
        for (int i = 0; i < width * height; ++i)
            count += pixels()[i] != background;
        return count;
    }

    template <class Mapper> void bind(Mapper* m) { m->bindTarget(pixels(), depth(), width, height); }
};

// Fills a triangle record: corners (x, y, z, u, v).
inline void setTriangle(ScreenTriangle& t, const float a[5], const float b[5], const float c[5]) {
    t.x1 = a[0];
    t.y1 = a[1];
    t.z1 = a[2];
    t.u1 = a[3];
    t.v1 = a[4];
    t.x2 = b[0];
    t.y2 = b[1];
    t.z2 = b[2];
    t.u2 = b[3];
    t.v2 = b[4];
    t.x3 = c[0];
    t.y3 = c[1];
    t.z3 = c[2];
    t.u3 = c[3];
    t.v3 = c[4];
}

// Draws the triangle a, b, c (screen x, y, depth, texel u, v) with a fresh mapper of the given kind into target.
template <class Mapper>
void drawWith(RenderTarget& target, const float a[5], const float b[5], const float c[5], const unsigned int* texels,
              int textureWidth, int textureHeight) {
    Mapper mapper{};
    target.bind(&mapper);
    ScreenTriangle t{};
    setTriangle(t, a, b, c);
    t.setTexture(texels, textureWidth, textureHeight);
    mapper.drawTriangle(&t);
}
