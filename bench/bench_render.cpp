// Fill rate of the two texture mappers and the clip-and-draw path, against the floor of plain memory work
// on the same 640 x 480 picture. Every figure is in items per second: pixels for Fill/* and Floor/*,
// triangles for Scene/SmallTriangles.
#include "render/Clipping3d.h"
#include "render/SpanKernels.h"
#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"
#include "render/BlendMapper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kWidth = 640, kHeight = 480, kTextureSize = 256;
const float kFarDepth = 40.0f;

struct Frame {
    // Both buffers have two rows beyond the picture's 480, and clearing covers them as well.
    std::vector<unsigned int> pixels = std::vector<unsigned int>((size_t)kWidth * (kHeight + 2), 0u);
    std::vector<float> depth = std::vector<float>((size_t)kWidth * (kHeight + 2), kFarDepth);
    std::vector<unsigned int> texture = std::vector<unsigned int>((size_t)kTextureSize * kTextureSize);

    Frame() {
        for (size_t i = 0; i < texture.size(); ++i)
            texture[i] = (unsigned int)(i * 2654435761u) & 0x00FFFFFFu;
    }
    // Colour 0 goes to every pixel and kFarDepth to every depth entry; later coverage tests rely
    // on nothing drawn being nearer than kFarDepth.
    void clear() { OpaqueMapper::clearBuffers(pixels.data(), depth.data(), kWidth, kHeight, 0u, true, kFarDepth); }
};

// The whole screen as two triangles, u and v running over the texture once; depth leftDepth at the
// left edge and rightDepth at the right edge.
void setQuadHalf(ScreenTriangle& t, int half, float leftDepth, float rightDepth) {
    // The two halves split the screen along the diagonal from (0,0) to (w,h). u runs 0..s across
    // and v runs 0..s down, and depth depends only on x: left corners get leftDepth and right
    // corners get rightDepth.
    const float w = (float)kWidth, h = (float)kHeight, s = (float)kTextureSize;
    if (half == 0) {
        t.x1 = 0;
        t.y1 = 0;
        t.z1 = leftDepth;
        t.u1 = 0;
        t.v1 = 0;
        t.x2 = w;
        t.y2 = 0;
        t.z2 = rightDepth;
        t.u2 = s;
        t.v2 = 0;
        t.x3 = w;
        t.y3 = h;
        t.z3 = rightDepth;
        t.u3 = s;
        t.v3 = s;
    } else {
        t.x1 = 0;
        t.y1 = 0;
        t.z1 = leftDepth;
        t.u1 = 0;
        t.v1 = 0;
        t.x2 = w;
        t.y2 = h;
        t.z2 = rightDepth;
        t.u2 = s;
        t.v2 = s;
        t.x3 = 0;
        t.y3 = h;
        t.z3 = leftDepth;
        t.u3 = 0;
        t.v3 = s;
    }
}

template <class Mapper> void fillScreen(benchmark::State& state, Mapper* mapper, float leftDepth, float rightDepth) {
    Frame frame;
    mapper->bindTarget(frame.pixels.data(), frame.depth.data(), kWidth, kHeight);
    // The texture is bound once; setQuadHalf rewrites only positions, depths and texture
    // coordinates.
    ScreenTriangle t{};
    t.setTexture(frame.texture.data(), kTextureSize, kTextureSize);
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing outside the timing gives every iteration a far depth buffer, so all pixels pass
        // the depth test again.
        frame.clear();
        state.ResumeTiming();
        for (int half = 0; half < 2; ++half) {
            setQuadHalf(t, half, leftDepth, rightDepth);
            mapper->drawTriangle(&t);
        }
        benchmark::ClobberMemory();
    }
    // A pixel counts as drawn when its depth fell below kFarDepth. Both depth cases stay between 2
    // and 30, so a single gap, such as along the shared diagonal, fails the run.
    int drawn = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        drawn += frame.depth[i] < kFarDepth;
    if (drawn != kWidth * kHeight)
        state.SkipWithError("the quad did not cover the screen");
    state.SetItemsProcessed((int64_t)state.iterations() * drawn);
}

void fillOpaqueFlat(benchmark::State& state) {
    // The temporary unique_ptr lives until the end of this full expression, so the mapper outlives
    // the fillScreen call.
    fillScreen(state, std::make_unique<OpaqueMapper>().get(), 10.0f, 10.0f);
}
void fillOpaqueReceding(benchmark::State& state) {
    // Depth rises from 2 at the left edge to 30 at the right.
    fillScreen(state, std::make_unique<OpaqueMapper>().get(), 2.0f, 30.0f);
}
void fillTransparentFlat(benchmark::State& state) {
    fillScreen(state, std::make_unique<BlendMapper>().get(), 10.0f, 10.0f);
}
void fillTransparentReceding(benchmark::State& state) {
    fillScreen(state, std::make_unique<BlendMapper>().get(), 2.0f, 30.0f);
}

// 10,000 right triangles with legs of 10 pixels (55 pixels each) at random places and depths 2 ... 30,
// given in camera space and taken through the clipper and the perspective mapper as the object drawing does.
void sceneSmallTriangles(benchmark::State& state) {
    const int count = 10000;
    // The fixed seed gives every run the same 10,000 triangles.
    std::mt19937 random(12345);
    // Corners may lie up to 10 pixels right of or below the random point, so the 12-pixel margin
    // keeps each triangle inside the picture.
    std::uniform_real_distribution<float> across(0.0f, (float)kWidth - 12.0f), up(0.0f, (float)kHeight - 12.0f);
    std::uniform_real_distribution<float> depthOf(2.0f, 30.0f), texel(0.0f, 0.9f);
    std::vector<float> x(3 * count), y(3 * count), z(3 * count);
    std::vector<int> c1(count), c2(count), c3(count);
    std::vector<float> u1(count), v1(count), u2(count), v2(count), u3(count), v3(count);
    for (int i = 0; i < count; ++i) {
        float sx = across(random), sy = up(random), d = depthOf(random), tu = texel(random), tv = texel(random);
        const float cornerX[3] = {sx, sx + 10.0f, sx}, cornerY[3] = {sy, sy, sy + 10.0f};
        for (int k = 0; k < 3; ++k) {
            // Each corner's offset from the picture centre is scaled by depth over width (over
            // height for y), and all three corners share depth d.
            x[3 * i + k] = (cornerX[k] - kWidth * 0.5f) * d / kWidth;
            y[3 * i + k] = (cornerY[k] - kHeight * 0.5f) * d / kHeight;
            z[3 * i + k] = d;
        }
        // Every triangle owns three consecutive vertices, so corner indices are never shared.
        c1[i] = 3 * i;
        c2[i] = 3 * i + 1;
        c3[i] = 3 * i + 2;
        // Texture coordinates start below 0.9 and the other two corners add 0.05, so every corner
        // stays under 0.95 of the texture.
        u1[i] = tu;
        v1[i] = tv;
        u2[i] = tu + 0.05f;
        v2[i] = tv;
        u3[i] = tu;
        v3[i] = tv + 0.05f;
    }
    Frame frame;
    auto ownMapper = std::make_unique<OpaqueMapper>();
    OpaqueMapper* mapper = ownMapper.get();
    mapper->bindTarget(frame.pixels.data(), frame.depth.data(), kWidth, kHeight);
    Clipping3d ownClip;
    Clipping3d* clip = &ownClip;
    clip->init(kWidth, kHeight, 0.0f, 1060.0f);
    const Clipping3d::Mesh mesh = {x.data(),  y.data(),  z.data(),  c1.data(), c2.data(), c3.data(),
                                   u1.data(), v1.data(), u2.data(), v2.data(), u3.data(), v3.data()};
    ScreenTriangle ownTriangle{};
    ScreenTriangle* triangle = &ownTriangle;
    const float textureSize = (float)kTextureSize;
    long long drawnTriangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.clear();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            triangle->setTexture(frame.texture.data(), kTextureSize, kTextureSize);
            // The clipper can leave several triangles in slots 0 to usedCount − 1, and
            // getClippedData fills the screen triangle only for the slots it returns true for.
            clip->clipPolygonAgainst6Planes(mesh, i);
            for (int slot = 0; slot < clip->usedCount; ++slot) {
                if (clip->getClippedData(triangle, textureSize, textureSize, slot, i)) {
                    mapper->drawTriangle(triangle);
                    ++drawnTriangles;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    // drawnTriangles sums over all iterations, so it is compared with iterations × count rather
    // than with count.
    if (drawnTriangles != (long long)state.iterations() * count)
        state.SkipWithError("not every triangle was drawn");
    state.SetItemsProcessed((int64_t)state.iterations() * count);
}

// Floor: clearing both buffers, the picture and its two slack rows, as every frame does.
void floorClear(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        frame.clear();
        benchmark::ClobberMemory();
    }
    // The item count includes the two slack rows, matching what clear touches.
    state.SetItemsProcessed((int64_t)state.iterations() * kWidth * (kHeight + 2));
}

// Floor: copying the picture, as the presentation step does.
void floorCopy(benchmark::State& state) {
    Frame frame;
    // The window has no slack rows, so only the 640 × 480 picture is copied.
    std::vector<unsigned int> window((size_t)kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(window.data(), frame.pixels.data(), window.size() * sizeof(unsigned int));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
}

// Floor: the least a perspective span can do per pixel (one division, one texel load, the depth
// compare-and-store), over the full picture with no setup, no edges and no texel arithmetic.
void floorBareLoop(benchmark::State& state) {
    Frame frame;
    const unsigned int* __restrict texture = frame.texture.data();
    for (auto _ : state) {
        state.PauseTiming();
        frame.clear();
        state.ResumeTiming();
        unsigned int* __restrict pixels = frame.pixels.data();
        float* __restrict depth = frame.depth.data();
        for (int row = 0; row < kHeight; ++row) {
            // iz starts at 0.1 and rises by 1e-5 per column, so z falls from 10 at column 0 to 1 /
            // 0.10639 ≈ 9.4 at column 639. Both are below the far depth of 40, so every pixel
            // stores.
            float iz = 0.1f;
            // Masking the row and the column by 255 wraps both around the 256-texel texture.
            const unsigned int* texels = texture + (row & 255) * kTextureSize;
            for (int column = 0; column < kWidth; ++column) {
                float z = 1.0f / iz;
                int i = row * kWidth + column;
                if (depth[i] > z) {
                    pixels[i] = texels[column & 255];
                    depth[i] = z;
                }
                iz += 1e-5f;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
}

// One 640-pixel span of each kernel form, every pixel passing the depth test (the depth row is refilled
// outside the timing); isolates the per-pixel loop from the triangle setup.
template <void (*Kernel)(const SpanKernels::Span&), bool NeedsVector> void spanKernel(benchmark::State& state) {
    // Returning before the loop is allowed after SkipWithError, and the vector forms are reported
    // as skipped on processors without vector spans.
    if (NeedsVector && !SpanKernels::hasVectorSpans()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    Frame frame;
    const int rows = 64;
    for (auto _ : state) {
        state.PauseTiming();
        frame.clear();
        state.ResumeTiming();
        for (int row = 0; row < rows; ++row) {
            // Each span covers one full 640-pixel row of its own. Of the six floats, only the
            // third changes from row to row (0.1 × row), followed by the texture, its side and its
            // texel count.
            SpanKernels::Span s = {frame.pixels.data() + row * kWidth,
                                   frame.depth.data() + row * kWidth,
                                   kWidth,
                                   0.1f,
                                   0.0f,
                                   0.1f * row,
                                   1e-5f,
                                   0.04f,
                                   0.0f,
                                   frame.texture.data(),
                                   (unsigned int)kTextureSize,
                                   (unsigned int)frame.texture.size()};
            Kernel(s);
        }
        benchmark::ClobberMemory();
    }
    // Items are pixels: 640 × 64 per iteration.
    state.SetItemsProcessed((int64_t)state.iterations() * kWidth * rows);
}

} // namespace

// The second template argument marks the forms that need the vector spans to be present.
BENCHMARK(spanKernel<SpanKernels::drawOpaqueScalar, false>)->Name("Span/Opaque/Scalar");
BENCHMARK(spanKernel<SpanKernels::drawOpaqueVector, true>)->Name("Span/Opaque/Vector");
BENCHMARK(spanKernel<SpanKernels::drawBlendedScalar, false>)->Name("Span/Blended/Scalar");
BENCHMARK(spanKernel<SpanKernels::drawBlendedVector, true>)->Name("Span/Blended/Vector");
BENCHMARK(fillOpaqueFlat)->Name("Fill/Opaque/Flat")->Unit(benchmark::kMillisecond);
BENCHMARK(fillOpaqueReceding)->Name("Fill/Opaque/Receding")->Unit(benchmark::kMillisecond);
BENCHMARK(fillTransparentFlat)->Name("Fill/Transparent/Flat")->Unit(benchmark::kMillisecond);
BENCHMARK(fillTransparentReceding)->Name("Fill/Transparent/Receding")->Unit(benchmark::kMillisecond);
BENCHMARK(sceneSmallTriangles)->Name("Scene/SmallTriangles")->Unit(benchmark::kMillisecond);
BENCHMARK(floorClear)->Name("Floor/Clear")->Unit(benchmark::kMillisecond);
BENCHMARK(floorCopy)->Name("Floor/Copy")->Unit(benchmark::kMillisecond);
BENCHMARK(floorBareLoop)->Name("Floor/BareLoop")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
