// Tests of BlendMapper: the fixed blend per channel, the depth write and reads kept inside the texture.
#include "render/BlendMapper.h"
#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"

#include "RenderTarget.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Per channel d + floor(((t - d) * 30583 + 32768) / 65536), worked out by hand.
TEST(BlendMapper, blendsEachChannelByTheFixedWeight) {
    struct Case {
        unsigned int texel, pixel, expected;
        const char* why;
    };
    static const Case cases[] = {
        {0x00FFFFFFu, 0x00000000u, 0x00777777u, "white over black: 0 + 119 per channel"},
        {0x00000000u, 0x00FFFFFFu, 0x00888888u, "black over white: 255 - 119 per channel"},
        {0x00123456u, 0x00123456u, 0x00123456u, "equal texel and pixel: unchanged"},
        {0xFF000000u, 0x00000000u, 0x00000000u, "texel top byte is dropped"},
        {0xAAFFFFFFu, 0x00000000u, 0x00777777u, "texel top byte never reaches the pixel"},
        {0x00FF0000u, 0x0000FF00u, 0x00778800u, "channels blend independently"},
        {0x00000001u, 0x00000000u, 0x00000000u, "(1 * 30583 + 32768) >> 16 = 0"},
        {0x00000000u, 0x00000001u, 0x00000001u, "(-30583 + 32768) >> 16 = 0"},
        {0x00000002u, 0x00000000u, 0x00000001u, "(2 * 30583 + 32768) >> 16 = 1"},
        {0x00000000u, 0x00000003u, 0x00000002u, "(-91749 + 32768) >> 16 = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.expected, BlendMapper::blend(c.texel, c.pixel));
    }
}

TEST(BlendMapper, blendsTheTriangleOverThePictureAndWritesDepth) {
    RenderTarget target(32, 32, 0x00FFFFFFu);
    const unsigned int texel = 0xFF000000u; // black with a top byte
    const float a[5] = {10, 10, 7, 0, 0}, b[5] = {20, 10, 7, 0, 0}, c[5] = {10, 20, 7, 0, 0};
    drawWith<BlendMapper>(target, a, b, c, &texel, 1, 1);
    EXPECT_EQ(55, target.countPixelsNot(0x00FFFFFFu));
    EXPECT_EQ(0x00888888u, target.pixelAt(10, 10));
    EXPECT_EQ(0x00888888u, target.pixelAt(10, 19));
    EXPECT_EQ(0x00FFFFFFu, target.pixelAt(10, 20));
    EXPECT_FLOAT_EQ(7.0f, target.depthAt(19, 10));
    EXPECT_EQ(40.0f, target.depthAt(20, 10));

    // The same triangle again at the same depth fails the strict test: blended once only.
    drawWith<BlendMapper>(target, a, b, c, &texel, 1, 1);
    EXPECT_EQ(0x00888888u, target.pixelAt(10, 10));
    // Nearer, it blends again: 136 - 63 = 73 per channel.
    const float a2[5] = {10, 10, 6, 0, 0}, b2[5] = {20, 10, 6, 0, 0}, c2[5] = {10, 20, 6, 0, 0};
    drawWith<BlendMapper>(target, a2, b2, c2, &texel, 1, 1);
    EXPECT_EQ(0x00494949u, target.pixelAt(10, 10));
}

// --- mended faults ---

// Without the mask this mapper had no bound on the index at all: coordinates outside the texture read
// anywhere. The 4 x 4 texture sits in front of a poisoned region; no poison may show.
TEST(BlendMapper, neverReadsPastTheTexture) {
    const unsigned int poison = 0x00BADBADu;
    std::vector<unsigned int> store(4096, poison);
    for (unsigned int i = 0; i < 16; ++i)
        store[i] = 0x00FFFFFFu;
    struct Case {
        float u0, v0, u1, v1;
        const char* why;
    };
    static const Case cases[] = {
        {0, 0, 8, 8, "coordinates up to twice the texture size"},
        {-6, -6, 4, 4, "negative coordinates"},
        {0, 300, 4, 900, "v far beyond the height"},
        {3e9f, 0, 3e9f, 2, "u beyond the int range"},
        {-3e9f, 0, 5e12f, 2, "u beyond the int range on both sides"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(32, 32);
        const float a[5] = {2, 2, 1, c.u0, c.v0}, b[5] = {30, 2, 1, c.u1, c.v0}, d[5] = {2, 30, 1, c.u0, c.v1};
        drawWith<BlendMapper>(target, a, b, d, store.data(), 4, 4);
        int drawn = 0;
        for (int i = 0; i < 32 * 32; ++i) {
            unsigned int p = target.pixels()[i];
            if (target.depth()[i] == 40.0f)
                continue;
            ++drawn;
            ASSERT_EQ(0x00777777u, p) << "pixel " << i;
        }
        EXPECT_EQ(406, drawn);
        EXPECT_TRUE(target.guardsIntact());
    }
}
