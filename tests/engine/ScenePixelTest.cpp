// Whole frames drawn into a 64 x 48 scene, checked pixel by pixel against what
// the projection predicts by hand: camera at the origin looking down +z, screen
// x = x / z * 64 + 32 and screen y = y / z * 48 + 24 (y counted from the bottom),
// so |x / z| <= 0.5 spans the picture. A pixel in column c and row r samples the
// point (c + 0.5, r + 0.5); spans and rows are half-open.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"

using enginetest::at;
using enginetest::World;

namespace {

const unsigned int kBackground = 0x00102030;

// Texel (u, v) of a 32 x 24 texture: its own coordinates, recognisable anywhere.
unsigned int coordinateTexel(int u, int v) {
    return 0x00400000u | (static_cast<unsigned int>(u) << 8) | static_cast<unsigned int>(v);
}

int drawnPixels(const World& world) {
    int drawn = 0;
    for (int y = 0; y < World::kHeight; y++)
        for (int x = 0; x < World::kWidth; x++)
            drawn += world.depth(x, y) < Scene3d::CLEAR_DEPTH;
    return drawn;
}

class ScenePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        world.addTexture("grid", 32, 24, coordinateTexel);
        world.addTexture("white", 4, 4, [](int, int) { return 0x00FFFFFFu; });
        world.addTexture("green", 4, 4, [](int, int) { return 0x0000FF00u; });
        world.writeMesh("grid", enginetest::squareMesh("grid"));
        world.writeMesh("white", enginetest::squareMesh("white"));
        world.writeMesh("greenbig", enginetest::squareMesh("green", 2.0f));
        world.scene->setBackGroundColour(0x10, 0x20, 0x30);
        world.scene->setClearBackBufferWithColour(true);
    }

    // Every pixel inside [x0, x1) x [y0, y1) (screen rows from the bottom) is drawn, none outside.
    void expectCovers(int x0, int x1, int y0, int y1) {
        for (int y = 0; y < World::kHeight; y++)
            for (int x = 0; x < World::kWidth; x++) {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                ASSERT_EQ(inside, world.depth(x, y) < Scene3d::CLEAR_DEPTH) << "column " << x << " row " << y;
                if (!inside) {
                    ASSERT_EQ(kBackground, world.pixel(x, y)) << "column " << x << " row " << y;
                }
            }
    }

    fixtures::ScratchFolder folder;
    World world{folder};
};

// Half-size 1 at depth 4: x from -1/4 * 64 + 32 = 16 to 48, y from -1/4 * 48 + 24 = 12 to 36.
// The texture spans the square once, so column c reads u = c - 16 and row r reads v = r - 12.
TEST_F(ScenePixelTest, squareFacingTheCameraCoversTheProjectedRectangleWithItsTexels) {
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0, 0, 4));
    world.assemble();
    world.scene->run(0.0f);

    expectCovers(16, 48, 12, 36);
    for (int y = 12; y < 36; y++)
        for (int x = 16; x < 48; x++) {
            ASSERT_EQ(coordinateTexel(x - 16, y - 12), world.pixel(x, y)) << "column " << x << " row " << y;
            ASSERT_FLOAT_EQ(4.0f, world.depth(x, y));
        }
}

// Moving the camera 1 to the right moves the square 16 columns to the left.
TEST_F(ScenePixelTest, cameraPositionMovesThePicture) {
    world.addCamera(at(1, 0, 0));
    world.addObject("grid", "grid", at(0, 0, 4));
    world.assemble();
    world.scene->run(0.0f);
    expectCovers(0, 32, 12, 36);
    EXPECT_EQ(coordinateTexel(0, 0), world.pixel(0, 12));
}

TEST_F(ScenePixelTest, nearerOpaqueSquareHidesTheFartherOneWhateverTheOrder) {
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0, 0, 4));      // drawn first, nearer
    world.addObject("green", "greenbig", at(0, 0, 8)); // drawn second, farther: same rectangle
    world.assemble();
    world.scene->run(0.0f);
    expectCovers(16, 48, 12, 36);
    EXPECT_EQ(coordinateTexel(10, 10), world.pixel(26, 22));
    EXPECT_FLOAT_EQ(4.0f, world.depth(26, 22));
}

// White texels blended over the background: each channel d + floor(((255 - d) * 30583 + 32768) / 65536).
TEST_F(ScenePixelTest, transparentSquareBlendsFortySevenToFiftyThree) {
    world.addCamera(at(0, 0, 0));
    world.addObject("white", "white", at(0, 0, 4));
    world.assemble();
    String node("white");
    world.scene->setTransparent(node, node, true);
    world.scene->run(0.0f);

    auto blended = [](int d) { return d + static_cast<int>(std::floor(((255 - d) * 30583 + 32768) / 65536.0)); };
    const unsigned int expected = (static_cast<unsigned int>(blended(0x10)) << 16) |
                                  (static_cast<unsigned int>(blended(0x20)) << 8) |
                                  static_cast<unsigned int>(blended(0x30));
    EXPECT_EQ(0x0077u, static_cast<unsigned int>(blended(0)));
    EXPECT_EQ(expected, world.pixel(20, 20));
    EXPECT_EQ(expected, world.pixel(47, 35));
    EXPECT_EQ(kBackground, world.pixel(48, 20));
}

// The child's position (0, 0, 4) is in its parent's space; the parent stands at x = 1, so the
// child lands at x = 1 in the world, 16 columns to the right, in whatever order the nodes come.
TEST_F(ScenePixelTest, parentedChildFollowsItsParentEvenWhenListedFirst) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* child = world.addObject("grid", "grid", at(0, 0, 4));
    world.addNull("parent", at(1, 0, 0));
    child->motion->parentByName = true;
    child->motion->parentName = String("parent");
    world.assemble();
    world.scene->run(0.0f);
    expectCovers(32, 64, 12, 36);

    world.scene->run(0.0f); // second frame replays the cached pairs
    expectCovers(32, 64, 12, 36);
    EXPECT_EQ(coordinateTexel(0, 0), world.pixel(32, 12));
}

// One bone at rest at the origin, pointing along z, moved 0.5 along x by its motion. The weight
// map gives the two right corners weight 1 and the left ones 0: the right edge follows the bone
// to x = 1.5 (screen 1.5 / 4 * 64 + 32 = 56), the left edge stays at column 16.
TEST_F(ScenePixelTest, skinnedMeshBendsWithItsBone) {
    using namespace fixtures;
    const std::vector<Vertex> vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<Surface> surfaces = {{0, 0, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 0, 0}};
    world.writeMesh("skin", renderMeshText(vertices, triangles, {"green"}, surfaces, true,
                                           {{0, 0.0f}, {1, 1.0f}, {2, 1.0f}, {3, 0.0f}}));
    world.addCamera(at(0, 0, 0));
    ObjectInstance* object = world.addObject("skin", "skin", at(0, 0, 4));

    SceneNode* boneNode = world.addNode("bone");
    ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, nullptr, nullptr, false, boneNode);
    bone->boneState->boneOwner = object;
    bone->boneState->restLength = 1.0f;
    bone->name = String("bone");
    bone->addMotion3d(at(0.5f, 0, 0), String("(unnamed)"));
    bone->motion->sceneParentIndex = 2; // hangs under the object node, as the scene file writes it
    bone->motion->sceneParentKind = ObjectInstance::KIND_OBJECT;
    bone->motion->sceneParentNumber = 1;
    boneNode->addBoneObject(String("bone"), bone);
    world.assemble();
    ASSERT_TRUE(object->isSkinned());
    world.scene->run(0.0f);

    EXPECT_EQ(40 * 24, drawnPixels(world));
    for (int y = 12; y < 36; y++) {
        EXPECT_GE(world.depth(16, y), 3.99f) << y;
        EXPECT_LT(world.depth(16, y), Scene3d::CLEAR_DEPTH) << y;
        EXPECT_LT(world.depth(55, y), Scene3d::CLEAR_DEPTH) << y;
        EXPECT_EQ(Scene3d::CLEAR_DEPTH, world.depth(56, y)) << y;
        EXPECT_EQ(Scene3d::CLEAR_DEPTH, world.depth(15, y)) << y;
    }
}

// Polygons that must never reach the clipper: a corner index outside the vertex
// range, a non-finite corner, a texture without texels, a texture number outside
// the registry, and depths at or beyond the cleared depth.
TEST_F(ScenePixelTest, unsafeOrHopelessPolygonsAreSkippedAndTheRestIsDrawn) {
    using namespace fixtures;
    world.addTexture("empty", 0, 0, [](int, int) { return 0u; });
    const std::vector<Vertex> vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 2, 3}, {0, 1, 99}, {0, 1, -5}, {0, 1, 4}, {0, 2, 3}};
    const std::vector<Surface> surfaces = {{0, 0, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 0, 0},
                                           {0, 0, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 0, 1, 1, 0, 0},
                                           {0, 0, 1, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 0, 1}};
    world.writeMesh("mixed", renderMeshText(vertices, triangles, {"green", "empty"}, surfaces));
    world.addCamera(at(0, 0, 0));
    ObjectInstance* object = world.addObject("mixed", "mixed", at(0, 0, 4));
    world.assemble();
    ASSERT_NE(nullptr, object->mesh);
    // Vertex 4 (used only by polygon 4) is not finite.
    Mesh::Vertices corrupt = object->mesh->getVertices();
    Mesh::Triangles corners = object->mesh->getTriangles();
    corrupt.x[4] = NAN;
    object->mesh->setGeometry(Mesh::FORMAT_RENDER, corrupt, corners);
    world.scene->run(0.0f);
    expectCovers(16, 48, 12, 36);
    EXPECT_EQ(0x0000FF00u, world.pixel(20, 20));

    // A texture number past the registry draws nothing either.
    corners.texture[0] = 1000;
    corners.texture[1] = -7;
    object->mesh->setGeometry(Mesh::FORMAT_RENDER, corrupt, corners);
    world.scene->run(0.0f);
    EXPECT_EQ(0, drawnPixels(world));
}

TEST_F(ScenePixelTest, squareAtTheClearedDepthOrBeyondLeavesThePictureUntouched) {
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0, 0, Scene3d::CLEAR_DEPTH));
    world.addObject("white", "white", at(0, 0, -4)); // behind the camera
    world.assemble();
    world.scene->run(0.0f);
    EXPECT_EQ(0, drawnPixels(world));
    EXPECT_EQ(kBackground, world.pixel(32, 24));
}

// An instance whose motion is hidden is not drawn, yet its clock runs.
TEST_F(ScenePixelTest, invisibleMotionIsNotDrawnButAdvances) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* object = world.addObject("grid", "grid", scenetest::rampMotion(2, 4.0f, 14.0f, 10.0f));
    object->motion->visible = false;
    world.assemble();
    world.scene->setPreviewRange(0.0f, 100.0f);
    world.scene->run(3.0f);
    EXPECT_EQ(0, drawnPixels(world));
    EXPECT_FLOAT_EQ(7.0f, object->motion->getChannelValue(2));
}

} // namespace
