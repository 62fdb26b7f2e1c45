// Tests of BandRenderer: every thread count gives the one-thread picture, clears, and a batch filled as it grows.
#include "render/BandRenderer.h"
#include "render/OpaqueMapper.h"
#include "render/ScreenTriangle.h"
#include "render/BlendMapper.h"
#include "render/TriangleBatch.h"

#include "RenderTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int kWidth = 173, kHeight = 131; // not a multiple of the band height

// Triangles of every size at random places and depths, a third of them blended, some reaching off the picture
// on every side, some thin: the cases where a band boundary could change a span.
void randomBatch(TriangleBatch& batch, const std::vector<unsigned int>& texture, int count, unsigned seed,
                 int width = kWidth, int height = kHeight) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-40.0f, width + 40.0f), y(-40.0f, height + 40.0f);
    std::uniform_real_distribution<float> z(1.0f, 39.0f), uv(0.0f, 31.9f), reach(-60.0f, 60.0f);
    batch.begin(width, height, 0.0f, 1060.0f);
    for (int i = 0; i < count; i++) {
        ScreenTriangle t{};
        t.x1 = x(random);
        t.y1 = y(random);
        const float spread = i % 4 == 0 ? 4.0f : 1.0f; // some large, most small
        t.x2 = t.x1 + reach(random) * spread;
        t.y2 = t.y1 + reach(random) * spread;
        t.x3 = t.x1 + reach(random) * spread;
        t.y3 = i % 17 == 0 ? t.y1 + 0.3f : t.y1 + reach(random) * spread;
        t.z1 = z(random);
        t.z2 = z(random);
        t.z3 = z(random);
        t.u1 = uv(random), t.v1 = uv(random), t.u2 = uv(random), t.v2 = uv(random), t.u3 = uv(random),
        t.v3 = uv(random);
        t.setTexture(texture.data(), 32, 32);
        batch.add(t, i % 3 == 0);
    }
}

std::vector<unsigned int> randomTexture() {
    std::vector<unsigned int> texels(32 * 32);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = (unsigned int)(i * 2654435761u) & 0x00FFFFFFu;
    return texels;
}

} // namespace

// The reference is the mappers drawing the batch in order on one thread with no bands, as the object drawing
// did before the batch existed; every thread count must give the same pixels and depths, bit for bit.
TEST(BandRenderer, EveryThreadCountGivesTheSingleThreadPicture) {
    const std::vector<unsigned int> texture = randomTexture();
    // The second size is over two times 480 rows tall: its bands are taller.
    const struct { int width, height; } sizes[] = {{kWidth, kHeight}, {181, 1000}};
    for (const auto& size : sizes) {
        const int width = size.width, height = size.height;
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        TriangleBatch batch;
        randomBatch(batch, texture, 600, 7, width, height);

        RenderTarget reference(width, height, 0x00102030u);
        OpaqueMapper opaque{};
        BlendMapper blending{};
        opaque.bindTarget(reference.pixels(), reference.depth(), width, height);
        blending.bindTarget(reference.pixels(), reference.depth(), width, height);
        for (size_t i = 0; i < batch.triangles.size(); i++) {
            ScreenTriangle t = batch.triangles[i];
            if (batch.blended[i])
                blending.drawTriangle(&t);
            else
                opaque.drawTriangle(&t);
        }
        ASSERT_GT(reference.countPixelsNot(0x00102030u), width * height / 3);

        for (int threads : {1, 2, 3, 5, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            BandRenderer renderer(threads);
            // Two frames on the same workers: the second must not depend on the first.
            for (int frame = 0; frame < 2; frame++) {
                RenderTarget target(width, height, 0x00FFFFFFu);
                renderer.render(batch, target.pixels(), target.depth(), width, height, true, 0x00102030u, 40.0f);
                EXPECT_EQ(0, std::memcmp(reference.pixels(), target.pixels(), sizeof(unsigned int) * width * height));
                EXPECT_EQ(0, std::memcmp(reference.depth(), target.depth(), sizeof(float) * width * height));
                EXPECT_TRUE(target.guardsIntact());
            }
        }
    }
}

// Without the pixel clear only the depth is reset: the old picture stays under what is drawn.
TEST(BandRenderer, ClearsDepthAlwaysAndPixelsOnlyWhenAsked) {
    TriangleBatch empty;
    empty.begin(kWidth, kHeight, 0.0f, 1060.0f);
    BandRenderer renderer(3);
    RenderTarget target(kWidth, kHeight, 0x00ABCDEFu);
    for (int i = 0; i < kWidth * kHeight; i++)
        target.depth()[i] = 5.0f;
    renderer.render(empty, target.pixels(), target.depth(), kWidth, kHeight, false, 0u, 40.0f);
    EXPECT_EQ(0, target.countPixelsNot(0x00ABCDEFu));
    for (int i = 0; i < kWidth * kHeight; i++)
        ASSERT_EQ(40.0f, target.depth()[i]) << i;
    renderer.render(empty, target.pixels(), target.depth(), kWidth, kHeight, true, 0x00010203u, 40.0f);
    EXPECT_EQ(0, target.countPixelsNot(0x00010203u));
    EXPECT_TRUE(target.guardsIntact());
}

// Filled while the batch grows: the workers fill each published triangle as it comes, the batch moves its
// storage several times (a new batch starts empty), and the caller's share of the rows changes from frame to
// frame. The picture stays the single-thread one.
TEST(BandRenderer, FillingWhileTheBatchGrowsGivesTheSameFrames) {
    const std::vector<unsigned int> texture = randomTexture();
    TriangleBatch source;
    randomBatch(source, texture, 900, 11);
    RenderTarget reference(kWidth, kHeight, 0x00102030u);
    BandRenderer(1).render(source, reference.pixels(), reference.depth(), kWidth, kHeight, true, 0x00102030u, 40.0f);

    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        BandRenderer renderer(threads);
        TriangleBatch reused;
        for (int frame = 0; frame < 12; frame++) {
            TriangleBatch fresh;
            TriangleBatch& batch = frame % 2 == 0 ? fresh : reused;
            batch.begin(kWidth, kHeight, 0.0f, 1060.0f);
            RenderTarget target(kWidth, kHeight, 0x00FFFFFFu);
            renderer.startFrame(batch, target.pixels(), target.depth(), kWidth, kHeight, true, 0x00102030u, 40.0f);
            for (size_t i = 0; i < source.triangles.size(); i++)
                batch.add(source.triangles[i], source.blended[i] != 0);
            renderer.finishFrame();
            EXPECT_EQ(nullptr, batch.stream);
            ASSERT_EQ(0, std::memcmp(reference.pixels(), target.pixels(), sizeof(unsigned int) * kWidth * kHeight));
            ASSERT_EQ(0, std::memcmp(reference.depth(), target.depth(), sizeof(float) * kWidth * kHeight));
            EXPECT_TRUE(target.guardsIntact());
        }
    }
}
