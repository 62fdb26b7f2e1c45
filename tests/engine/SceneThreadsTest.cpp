// Whole frames of a scene filled on one thread and on several: the same pixels and depths, bit for bit, with
// opaque and blended squares overlapping at slants and reaching past the picture's edges, over a run of frames
// with the same worker threads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineTestSupport.h"
#include "render/BandRenderer.h"

using enginetest::at;
using enginetest::World;

namespace {

unsigned int coordinateTexel(int u, int v) {
    return 0x00400000u | (static_cast<unsigned int>(u) << 8) | static_cast<unsigned int>(v);
}

// Frames 0 ... count - 1 of the scene (time step 1), pixels then depths, filled by `renderer`.
std::vector<unsigned int> frames(BandRenderer* renderer, int count) {
    fixtures::ScratchFolder folder;
    World world{folder};
    world.addTexture("grid", 32, 24, coordinateTexel);
    world.addTexture("white", 4, 4, [](int, int) { return 0x00FFFFFFu; });
    world.writeMesh("grid", enginetest::squareMesh("grid", 1.5f));
    world.writeMesh("white", enginetest::squareMesh("white", 1.2f));
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0.3f, 0.1f, 4, 30, 40, 10));
    world.addObject("left", "grid", at(-1.2f, -0.4f, 3, -20, 10, 5));
    world.addObject("white", "white", at(0.2f, 0.2f, 3.5f, 10, -35, 20));
    world.assemble();
    String white("white");
    world.scene->setTransparent(white, white, true);
    world.scene->setBackGroundColour(1, 2, 3);
    world.scene->setClearBackBufferWithColour(true);
    world.scene->setRenderer(renderer);
    std::vector<unsigned int> out;
    const size_t pixels = static_cast<size_t>(World::kWidth) * World::kHeight;
    for (int frame = 0; frame < count; frame++) {
        world.scene->run(1.0f);
        out.insert(out.end(), world.scene->getFrameBuffer(), world.scene->getFrameBuffer() + pixels);
        const unsigned int* depth = reinterpret_cast<const unsigned int*>(world.scene->getDepthBuffer());
        out.insert(out.end(), depth, depth + pixels);
    }
    world.scene->setRenderer(nullptr);
    return out;
}

} // namespace

TEST(SceneThreads, EveryThreadCountDrawsTheSameFrames) {
    const std::vector<unsigned int> one = frames(nullptr, 4);
    int drawn = 0;
    for (size_t i = 0; i < static_cast<size_t>(World::kWidth) * World::kHeight; i++)
        drawn += one[i] != 0x00010203u;
    ASSERT_GT(drawn, World::kWidth * World::kHeight / 4) << "the scene draws too little to tell";
    for (int threads : {2, 3, 4}) {
        BandRenderer renderer(threads);
        EXPECT_TRUE(frames(&renderer, 4) == one) << threads << " threads";
    }
}
