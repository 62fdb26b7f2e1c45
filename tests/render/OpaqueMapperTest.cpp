// Tests of OpaqueMapper: exact pixel coverage, texel choice, foreshortening and the depth test.
#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"

#include "RenderTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A texture whose texel (u, v) holds v << 16 | u, so a pixel tells which texel it came from.
std::vector<unsigned int> codedTexture(int w, int h) {
    std::vector<unsigned int> texels((size_t)w * h);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            texels[(size_t)v * w + u] = (unsigned int)(v << 16 | u);
    return texels;
}

} // namespace

// Row y (from the bottom) of the triangle (10,10),(20,10),(10,20) has columns 10 ... 19 - (y - 10).
TEST(OpaqueMapper, drawsTheFiftyFivePixelTriangleExactly) {
    RenderTarget target(32, 32);
    std::vector<unsigned int> texels(16 * 16, 0x00123456u);
    const float a[5] = {10, 10, 10, 0, 0}, b[5] = {20, 10, 10, 0, 0}, c[5] = {10, 20, 10, 0, 0};
    drawWith<OpaqueMapper>(target, a, b, c, texels.data(), 16, 16);

    int drawn = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x << " row " << y);
            bool inside = y >= 10 && y <= 19 && x >= 10 && x <= 19 - (y - 10);
            EXPECT_EQ(inside ? 0x00123456u : 0u, target.pixelAt(x, y));
            EXPECT_EQ(inside ? 10.0f : 40.0f, target.depthAt(x, y));
            drawn += inside;
        }
    }
    EXPECT_EQ(55, drawn);
    EXPECT_EQ(55, target.countPixelsNot(0u));
    EXPECT_TRUE(target.guardsIntact());
}

// Constant depth: u = x - 10, v = y - 10, sampled at the pixel centre (column c at x = c + 0.5).
// Legs of 16 make every value a multiple of 1/2, so the expected texels are exact.
TEST(OpaqueMapper, takesTheTexelAtThePixelCentreAtConstantDepth) {
    RenderTarget target(40, 40);
    std::vector<unsigned int> texels = codedTexture(16, 16);
    const float a[5] = {10, 10, 1, 0, 0}, b[5] = {26, 10, 1, 16, 0}, c[5] = {10, 26, 1, 0, 16};
    drawWith<OpaqueMapper>(target, a, b, c, texels.data(), 16, 16);

    int drawn = 0;
    for (int y = 10; y <= 25; ++y)
        for (int x = 10; x <= 25 - (y - 10); ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x << " row " << y);
            EXPECT_EQ((unsigned int)((y - 10) << 16 | (x - 10)), target.pixelAt(x, y));
            ++drawn;
        }
    EXPECT_EQ(136, drawn);
    EXPECT_EQ(136 - 1, target.countPixelsNot(0u)); // texel (0, 0) is 0 itself
}

// Varying depth: u/z, v/z and 1/z are linear in screen space; the texel is their quotient, worked out here in
// double precision from the corners. Pixels whose exact u or v lies within 1e-3 of a texel border are skipped.
TEST(OpaqueMapper, foreshortensTheTextureOnARecedingPlane) {
    RenderTarget target(64, 64);
    std::vector<unsigned int> texels = codedTexture(32, 32);
    const float a[5] = {10, 10, 2, 0, 0}, b[5] = {50, 10, 8, 32, 0}, c[5] = {10, 50, 2, 0, 32};
    drawWith<OpaqueMapper>(target, a, b, c, texels.data(), 32, 32);

    int drawn = 0, compared = 0;
    for (int y = 10; y <= 49; ++y) {
        for (int x = 10; x <= 49 - (y - 10); ++x) {
            ++drawn;
            double px = x + 0.5, py = y + 0.5;                     // pixel centre in screen units
            double s = (px - 10.0) / 40.0, t = (py - 10.0) / 40.0; // weights of corners b and c
            double iz = (1 - s - t) / 2.0 + s / 8.0 + t / 2.0;
            double uz = s * 32.0 / 8.0, vz = t * 32.0 / 2.0;
            double u = uz / iz, v = vz / iz;
            if (std::fabs(u - std::round(u)) < 1e-3 || std::fabs(v - std::round(v)) < 1e-3)
                continue;
            SCOPED_TRACE(testing::Message() << "column " << x << " row " << y);
            EXPECT_EQ((unsigned int)((int)v << 16 | (int)u), target.pixelAt(x, y));
            EXPECT_NEAR(1.0 / iz, target.depthAt(x, y), 1e-4);
            ++compared;
        }
    }
    EXPECT_EQ(820, drawn);
    EXPECT_GT(compared, 700);
    // Halfway across the bottom row a linear map would give u = 16; the receding plane gives much less.
    EXPECT_LT(target.pixelAt(30, 10) & 0xFFFFu, 8u);
}

struct DepthCase {
    float first, second;   // depth of a first and a second triangle over the same pixels
    unsigned int expected; // pixel afterwards: 0x11 from the first, 0x22 from the second, 0 neither
    const char* why;
};

TEST(OpaqueMapper, drawsOnlyWhereStrictlyNearer) {
    static const DepthCase cases[] = {
        {39.9f, 0.0f, 0x11u, "just in front of the cleared depth 40.0 is drawn"},
        {40.0f, 0.0f, 0x00u, "at the cleared depth 40.0 nothing is drawn"},
        {5.0f, 5.0f, 0x11u, "equal depth fails the strict test: not redrawn"},
        {5.0f, 4.9f, 0x22u, "nearer depth overwrites"},
        {5.0f, 5.1f, 0x11u, "farther depth is hidden"},
    };
    const unsigned int first = 0x11u, second = 0x22u;
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(16, 16);
        const float a[5] = {2, 2, c.first, 0, 0}, b[5] = {12, 2, c.first, 0, 0}, d[5] = {2, 12, c.first, 0, 0};
        drawWith<OpaqueMapper>(target, a, b, d, &first, 1, 1);
        if (c.second > 0.0f) {
            const float a2[5] = {2, 2, c.second, 0, 0}, b2[5] = {12, 2, c.second, 0, 0},
                        d2[5] = {2, 12, c.second, 0, 0};
            drawWith<OpaqueMapper>(target, a2, b2, d2, &second, 1, 1);
        }
        EXPECT_EQ(c.expected, target.pixelAt(3, 3));
    }
}

// Screen y grows upwards: row 0 is the last row of the picture in the buffer.
TEST(OpaqueMapper, putsScreenRowZeroAtTheBottomOfTheBuffer) {
    RenderTarget target(16, 16);
    const unsigned int texel = 0x00ABCDEFu;
    const float a[5] = {0, 0, 1, 0, 0}, b[5] = {8, 0, 1, 0, 0}, c[5] = {0, 8, 1, 0, 0};
    drawWith<OpaqueMapper>(target, a, b, c, &texel, 1, 1);
    EXPECT_EQ(texel, target.pixelAtBufferRow(15, 0));
    EXPECT_EQ(texel, target.pixelAtBufferRow(15, 7));
    EXPECT_EQ(0u, target.pixelAtBufferRow(15, 8));
    EXPECT_EQ(texel, target.pixelAtBufferRow(8, 0));
    EXPECT_EQ(0u, target.pixelAtBufferRow(7, 0));
    EXPECT_EQ(0u, target.pixelAtBufferRow(0, 0));
}

TEST(OpaqueMapper, swapFloatExchangesValues) {
    OpaqueMapper mapper{};
    float a = 1.5f, b = -2.0f;
    mapper.swapFloat(&a, &b);
    EXPECT_EQ(-2.0f, a);
    EXPECT_EQ(1.5f, b);
}

TEST(OpaqueMapper, clearBuffersAlsoClearsTheTwoSpareRows) {
    const int w = 8, h = 4;
    std::vector<unsigned int> pixels((size_t)w * (h + 2), 0xFFu);
    std::vector<float> depth((size_t)w * (h + 2), -1.0f);
    OpaqueMapper::clearBuffers(pixels.data(), depth.data(), w, h, 0x00102030u, true, 40.0f);
    for (size_t i = 0; i < depth.size(); ++i) {
        EXPECT_EQ(40.0f, depth[i]) << i;
        EXPECT_EQ(0x00102030u, pixels[i]) << i;
    }
    OpaqueMapper::clearBuffers(pixels.data(), depth.data(), w, h, 0u, false, 20.0f);
    EXPECT_EQ(20.0f, depth.back());
    EXPECT_EQ(0x00102030u, pixels.back()); // pixels kept when no background is wanted
}

// --- mended faults ---

// Texture coordinates at the far edge and outside 0 ... 1: the masked index reached up to 2^20 texels past
// a 4 x 4 texture. The texture sits at the start of a large poisoned buffer; no poison may show.
TEST(OpaqueMapper, neverReadsPastTheTexture) {
    const unsigned int poison = 0xBADBADu;
    std::vector<unsigned int> store((size_t)1 << 21, poison);
    for (unsigned int i = 0; i < 16; ++i)
        store[i] = 0x00010000u + i;
    struct Case {
        float u0, v0, u1, v1;
        const char* why;
    };
    static const Case cases[] = {
        {0, 0, 8, 8, "coordinates up to twice the texture size"},
        {-6, -6, 4, 4, "negative coordinates"},
        {0, 60, 4, 90, "v far beyond the height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(32, 32);
        const float a[5] = {2, 2, 1, c.u0, c.v0}, b[5] = {30, 2, 1, c.u1, c.v0}, d[5] = {2, 30, 1, c.u0, c.v1};
        drawWith<OpaqueMapper>(target, a, b, d, store.data(), 4, 4);
        int drawn = 0;
        for (int i = 0; i < 32 * 32; ++i) {
            unsigned int p = target.pixels()[i];
            if (p == 0u)
                continue;
            ++drawn;
            ASSERT_EQ(0x00010000u, p & 0xFFFF0000u) << "pixel " << i << " holds " << std::hex << p;
        }
        EXPECT_EQ(406, drawn);
    }
    // An index inside the texture still reads the texel the rule puts there: the first pixel, u = v = 0.5 / 7.
    RenderTarget target(32, 32);
    const float a[5] = {2, 2, 1, 0, 0}, b[5] = {30, 2, 1, 8, 0}, d[5] = {2, 30, 1, 0, 8};
    drawWith<OpaqueMapper>(target, a, b, d, store.data(), 4, 4);
    EXPECT_EQ(0x00010000u, target.pixelAt(2, 2));
    EXPECT_EQ(0x00010000u + 2, target.pixelAt(11, 2));         // u = 9.5 * 8 / 28 = 2.71
    EXPECT_EQ(0x00010000u + 4 * 2 + 1, target.pixelAt(6, 10)); // u = 1.29, v = 2.43
}

// Cutting spans at the last column and rows at the top of the picture changes nothing inside it: the
// pixels are exactly those the same triangle draws on a picture large enough to hold it all.
TEST(OpaqueMapper, limitingToThePictureKeepsTheVisiblePixels) {
    std::vector<unsigned int> texels = codedTexture(64, 64);
    const float a[5] = {5.2f, 3.1f, 2, 0, 0}, b[5] = {50.7f, 12.9f, 4, 60, 5}, c[5] = {3.4f, 70.6f, 9, 7, 63};
    RenderTarget small(32, 32);
    drawWith<OpaqueMapper>(small, a, b, c, texels.data(), 64, 64);
    RenderTarget big(128, 128);
    drawWith<OpaqueMapper>(big, a, b, c, texels.data(), 64, 64);
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x << " row " << y);
            EXPECT_EQ(big.pixelAt(x, y), small.pixelAt(x, y));
            EXPECT_EQ(big.depthAt(x, y), small.depthAt(x, y));
            drawn += small.depthAt(x, y) < 40.0f;
        }
    EXPECT_GT(drawn, 600);
}
