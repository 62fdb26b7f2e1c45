// Tests of SpanKernels: the vector loops against the scalar ones bit for bit, the blend formula and index wrapping.
#include "render/SpanKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

struct SpanBuffers {
    std::vector<unsigned int> pixels;
    std::vector<float> depth;
};

// Runs one form of a kernel on its own copy of the buffers.
SpanBuffers run(void (*kernel)(const SpanKernels::Span&), SpanKernels::Span s, const SpanBuffers& start) {
    SpanBuffers b = start;
    s.pixels = b.pixels.data();
    s.depth = b.depth.data();
    kernel(s);
    return b;
}

bool sameBits(const SpanBuffers& a, const SpanBuffers& b) {
    return a.pixels == b.pixels && std::memcmp(a.depth.data(), b.depth.data(), a.depth.size() * sizeof(float)) == 0;
}

} // namespace

TEST(SpanKernels, truncIndexTruncatesTowardZeroAndGuardsTheRange) {
    struct Case {
        float x;
        unsigned int expected;
        const char* why;
    };
    const Case cases[] = {
        {3.99f, 3u, "positive truncates down"},
        {-0.5f, 0u, "small negative truncates to 0"},
        {-2.7f, (unsigned int)-2, "negative truncates toward zero"},
        {2147483520.0f, 2147483520u, "largest float below 2^31"},
        {2147483648.0f, 0u, "2^31 is beyond the int range"},
        {-2147483648.0f, 0u, "-2^31 maps to 0 as well"},
        {1e20f, 0u, "far beyond"},
        {std::numeric_limits<float>::infinity(), 0u, "infinity"},
        {-std::numeric_limits<float>::infinity(), 0u, "minus infinity"},
        {std::numeric_limits<float>::quiet_NaN(), 0u, "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.expected, SpanKernels::truncIndex(c.x));
    }
}

// Every texel channel over every pixel channel, through the kernel forms, against the per-channel formula.
// Pixel k of a span reads texel k (z = 1, u = k + 0.5).
TEST(SpanKernels, blendedFormsMatchTheFormulaForEveryChannelPair) {
    std::vector<unsigned int> texture(256);
    for (unsigned int t = 0; t < 256; ++t)
        texture[t] = 0xA5000000u | t << 16 | (255u - t) << 8 | t;
    for (unsigned int d = 0; d < 256; ++d) {
        SpanBuffers start{std::vector<unsigned int>(256, 0x3C000000u | d << 16 | d << 8 | (255u - d)),
                          std::vector<float>(256, 40.0f)};
        SpanKernels::Span s = {nullptr, nullptr, 256, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, texture.data(), 256u, 256u};
        SpanBuffers scalar = run(SpanKernels::drawBlendedScalar, s, start);
        for (unsigned int t = 0; t < 256; ++t)
            ASSERT_EQ(SpanKernels::blend(texture[t], start.pixels[t]), scalar.pixels[t]) << "t " << t << " d " << d;
        if (SpanKernels::hasVectorSpans()) {
            SpanBuffers vector = run(SpanKernels::drawBlendedVector, s, start);
            ASSERT_EQ(scalar.pixels, vector.pixels) << "d " << d;
        }
    }
}

// The vector forms must give every pixel the same coverage, depth and texel as the scalar forms, bit for
// bit: random spans of every length with depths that pass, fail and tie, texture coordinates inside, on
// the edges of and far outside the texture, and non-finite values.
TEST(SpanKernels, vectorFormsMatchTheScalarFormsBitForBit) {
    if (!SpanKernels::hasVectorSpans())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(20261212);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<unsigned int> texture(64 * 64 + 7);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = (unsigned int)(i * 2654435761u);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    int differing = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int count = 1 + (int)(random() % 70);
        const int kind = (int)(random() % 8);
        float iz = 0.02f + unit(random), dIz = (unit(random) - 0.5f) * 0.02f;
        float uz = (unit(random) - 0.2f) * 40.0f * iz, dUz = (unit(random) - 0.5f) * 2.0f * iz;
        float vz = (unit(random) - 0.2f) * 40.0f * iz, dVz = (unit(random) - 0.5f) * 2.0f * iz;
        if (kind == 1) { // 1/z crosses 0: z jumps to huge and negative values
            iz = 0.01f;
            dIz = -0.001f;
        }
        if (kind == 2) { // coordinates far beyond the int range
            uz *= 1e9f;
            vz *= -3e9f;
        }
        if (kind == 3)
            uz = nan;
        if (kind == 4)
            dVz = inf;
        const unsigned int textureWidth = kind == 5 ? 0x40000000u : 1u + (unsigned int)(random() % 64);
        const unsigned int texels = kind == 6 ? (unsigned int)texture.size() : 1u + (unsigned int)(random() % 4096);

        SpanBuffers start{std::vector<unsigned int>(count), std::vector<float>(count)};
        float z = 1.0f / iz;
        for (int i = 0; i < count; ++i) {
            start.pixels[i] = (unsigned int)random();
            int test = (int)(random() % 3);
            start.depth[i] = test == 0 ? 40.0f : test == 1 ? 0.001f : z; // pass, fail, tie at the first pixel
        }
        SpanKernels::Span s = {nullptr, nullptr, count,          iz,           uz,    vz, dIz,
                               dUz,     dVz,     texture.data(), textureWidth, texels};
        SpanBuffers opaqueScalar = run(SpanKernels::drawOpaqueScalar, s, start);
        SpanBuffers opaqueVector = run(SpanKernels::drawOpaqueVector, s, start);
        SpanBuffers blendedScalar = run(SpanKernels::drawBlendedScalar, s, start);
        SpanBuffers blendedVector = run(SpanKernels::drawBlendedVector, s, start);
        if (!sameBits(opaqueScalar, opaqueVector) || !sameBits(blendedScalar, blendedVector)) {
            ADD_FAILURE() << "trial " << trial << " kind " << kind << " count " << count;
            if (++differing > 5)
                break;
        }
    }
}

// A span in which a pixel reads past a texture of 5 texels: the scalar form reduces the index modulo 5.
TEST(SpanKernels, indicesOutsideTheTextureWrapByTheTexelCount) {
    const unsigned int texture[5] = {10, 11, 12, 13, 14};
    SpanBuffers start{std::vector<unsigned int>(12, 0u), std::vector<float>(12, 40.0f)};
    // u = k + 0.5 for pixel k, one row of width 5: indices 0 ... 11 become 0 1 2 3 4 0 1 2 3 4 0 1
    SpanKernels::Span s = {nullptr, nullptr, 12, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, texture, 5u, 5u};
    SpanBuffers opaque = run(SpanKernels::drawOpaque, s, start);
    for (unsigned int k = 0; k < 12; ++k)
        EXPECT_EQ(texture[k % 5], opaque.pixels[k]) << k;
    SpanBuffers blended = run(SpanKernels::drawBlended, s, start);
    EXPECT_EQ(SpanKernels::blend(13, 0), blended.pixels[8]);
}
