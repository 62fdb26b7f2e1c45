// Tests both mappers share: degenerate and non-finite triangles, empty textures, oversized triangles, texel indices.
#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"
#include "render/BlendMapper.h"

#include "RenderTarget.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The guards both mappers share, run over each: degenerate and non-finite
// triangles, textures without texels, triangles larger than the picture and
// the texel index arithmetic. What differs is only the colour a white texel
// leaves on a black picture.
namespace {

template <class Mapper> struct WhiteOverBlack;
template <> struct WhiteOverBlack<OpaqueMapper> {
    static constexpr unsigned int value = 0x00FFFFFFu; // the texel itself
};
template <> struct WhiteOverBlack<BlendMapper> {
    static constexpr unsigned int value = 0x00777777u; // 0 + 119 per channel, see blendsEachChannelByTheFixedWeight
};

template <class Mapper> class EveryMapper : public testing::Test {
protected:
    static constexpr unsigned int kShown = WhiteOverBlack<Mapper>::value;

    static void draw(RenderTarget& target, const float a[5], const float b[5], const float c[5],
                     const unsigned int* texels, int textureWidth, int textureHeight) {
        drawWith<Mapper>(target, a, b, c, texels, textureWidth, textureHeight);
    }
};

using Mappers = testing::Types<OpaqueMapper, BlendMapper>;
TYPED_TEST_SUITE(EveryMapper, Mappers);

} // namespace

TYPED_TEST(EveryMapper, drawsNothingForDegenerateTriangles) {
    struct Case {
        float a[5], b[5], c[5];
        const char* why;
    };
    static const Case cases[] = {
        {{2, 5, 1, 0, 0}, {12, 5, 1, 0, 0}, {7, 5, 1, 0, 0}, "three equal y: determinant 0"},
        {{2, 2, 1, 0, 0}, {6, 6, 1, 0, 0}, {10, 10, 1, 0, 0}, "collinear corners: determinant 0"},
        {{2, 5.1f, 1, 0, 0}, {12, 5.3f, 1, 0, 0}, {7, 5.4f, 1, 0, 0}, "corners truncate to one row"},
        {{5.0f, 2, 1, 0, 0}, {5.4f, 12, 1, 0, 0}, {5.2f, 7, 1, 0, 0}, "corners truncate to one column"},
    };
    const unsigned int texel = 0x00FFFFFFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(16, 16);
        this->draw(target, c.a, c.b, c.c, &texel, 1, 1);
        EXPECT_EQ(0, target.countPixelsNot(0u));
    }
}

// --- mended faults ---

// Corners at infinite or NaN positions, beyond the int range, or at depth 0 are
// never converted to int; nothing is drawn.
TYPED_TEST(EveryMapper, dropsTrianglesWithNonFiniteCorners) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a[5];
        const char* why;
    };
    static const Case cases[] = {
        {{inf, 2, 1, 0, 0}, "x infinite"},
        {{2, -inf, 1, 0, 0}, "y minus infinity"},
        {{nan, 2, 1, 0, 0}, "x NaN"},
        {{2, nan, 1, 0, 0}, "y NaN"},
        {{-3e9f, 2, 1, 0, 0}, "x beyond the int range"},
        {{2, 3e9f, 1, 0, 0}, "y beyond the int range"},
        {{2, 2, 0, 0, 0}, "depth 0"},
        {{2, 2, nan, 0, 0}, "depth NaN"},
    };
    const unsigned int texel = 0x00FFFFFFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(16, 16);
        const float b[5] = {12, 2, 1, 0, 0}, d[5] = {2, 12, 1, 0, 0};
        this->draw(target, c.a, b, d, &texel, 1, 1);
        EXPECT_EQ(0, target.countPixelsNot(0u));
        EXPECT_TRUE(target.guardsIntact());
    }
}

TYPED_TEST(EveryMapper, neverReadsATextureWithoutTexels) {
    const unsigned int texel = 0x00FFFFFFu;
    struct Case {
        const unsigned int* texels;
        int w, h;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, 16, 16, "null buffer"},     {nullptr, 1, 1, "null buffer of one texel"},
        {&texel, 0, 0, "width and height 0"}, {&texel, 1, 0, "height 0"},
        {&texel, -4, 4, "negative width"},
    };
    const float a[5] = {2, 2, 1, 0, 0}, b[5] = {12, 2, 1, 0, 0}, d[5] = {2, 12, 1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(16, 16);
        this->draw(target, a, b, d, c.texels, c.w, c.h);
        EXPECT_EQ(0, target.countPixelsNot(0u));
    }
    // A triangle record set up with only the texture pointer (no count) is not drawn either.
    RenderTarget target(16, 16);
    TypeParam mapper{};
    target.bind(&mapper);
    ScreenTriangle t{};
    setTriangle(t, a, b, d);
    t.texture = &texel;
    mapper.drawTriangle(&t);
    EXPECT_EQ(0, target.countPixelsNot(0u));
}

// A triangle far larger than the picture (no clipper in front of the mapper):
// every picture pixel is drawn once, the slack rows and the words around the
// buffers stay untouched.
TYPED_TEST(EveryMapper, neverWritesOutsideThePicture) {
    struct Case {
        float a[2], b[2], c[2];
        int expected;
        const char* why;
    };
    static const Case cases[] = {
        {{-100, -100}, {300, -100}, {-100, 300}, 32 * 24, "covers the picture and beyond on every side"},
        {{-40.3f, 3}, {20, 3}, {-40.3f, 60}, -1, "left edge far outside"},
        {{10, -50}, {31.9f, 40}, {40, 10}, -1, "right edge past the last column"},
    };
    const unsigned int texel = 0x00FFFFFFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RenderTarget target(32, 24);
        const float a[5] = {c.a[0], c.a[1], 3, 0, 0}, b[5] = {c.b[0], c.b[1], 3, 0, 0},
                    d[5] = {c.c[0], c.c[1], 3, 0, 0};
        this->draw(target, a, b, d, &texel, 1, 1);
        EXPECT_TRUE(target.guardsIntact());
        for (int i = 32 * 24; i < 32 * 26; ++i) {
            ASSERT_EQ(0u, target.pixels()[i]) << "slack word " << i;
            ASSERT_EQ(40.0f, target.depth()[i]) << "slack word " << i;
        }
        if (c.expected >= 0)
            EXPECT_EQ(c.expected, target.countPixelsNot(0u));
        else
            EXPECT_GT(target.countPixelsNot(0u), 0);
    }
}

// v * textureWidth overflowed a signed int for wide rows; the index is now
// unsigned 32-bit arithmetic: (2 * 2^30 + u) reduced to the 16 texels is u.
// Only texels 5 and 12 are white.
TYPED_TEST(EveryMapper, computesTheTexelIndexInUnsignedArithmetic) {
    std::vector<unsigned int> texels(16);
    for (unsigned int i = 0; i < 16; ++i)
        texels[i] = (i == 5 || i == 12) ? 0x00FFFFFFu : 0u;
    RenderTarget target(32, 32);
    TypeParam mapper{};
    target.bind(&mapper);
    ScreenTriangle t{};
    const float a[5] = {2, 2, 1, 0, 2.5f}, b[5] = {18, 2, 1, 16, 2.5f}, d[5] = {2, 18, 1, 0, 2.5f};
    setTriangle(t, a, b, d);
    t.setTexture(texels.data(), 16, 1);
    t.textureWidth = 0x40000000u; // a record whose row width disagrees with its texel count
    mapper.drawTriangle(&t);
    EXPECT_EQ(this->kShown, target.pixelAt(7, 2)); // u = 5.5
    EXPECT_EQ(0u, target.pixelAt(6, 2));
    EXPECT_EQ(0u, target.pixelAt(8, 2));
    EXPECT_EQ(0u, target.pixelAt(2, 2));
    EXPECT_EQ(this->kShown, target.pixelAt(14, 2)); // u = 12.5
}
