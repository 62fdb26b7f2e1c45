// The scene's bookkeeping around the pixels: clock wrap and turns, frames
// without camera or viewport, the node selection with a visibility volume, the
// cached parent pairs, the camera and light rules and parent resolution.
#include <gtest/gtest.h>
#include "assets/FileLookup.h"

#include "EngineTestSupport.h"
#include "core/DataFolder.h"
#include "scene/ParentTable.h"

using enginetest::at;
using enginetest::World;

namespace {

class SceneFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    fixtures::ScratchFolder folder;
    World world{folder};
};

TEST_F(SceneFrameTest, sceneWithoutCameraOnlyClearsAndItsClockStands) {
    world.addNull("thing", at(0, 0, 4));
    world.assemble();
    world.scene->setPreviewRange(0.0f, 10.0f);
    world.scene->setBackGroundColour(1, 2, 3);
    world.scene->setClearBackBufferWithColour(true);
    for (int frame = 0; frame < 20; frame++)
        world.scene->run(1.0f);
    EXPECT_FALSE(world.scene->hasCamera());
    EXPECT_EQ(0.0f, world.scene->getTime());
    EXPECT_EQ(0, world.scene->getSceneTurnCounter());
    ASSERT_NE(nullptr, world.scene->getFrameBuffer());
    EXPECT_EQ(0x00010203u, world.pixel(5, 5));
    EXPECT_EQ(Scene3d::CLEAR_DEPTH, world.depth(5, 5));
}

TEST_F(SceneFrameTest, runBeforeSetViewPortAllocatesNothingAndStillAnimates) {
    world.addCamera(at(0, 0, 0));
    world.scene->finishAssembly();
    world.scene->setPreviewRange(0.0f, 61.0f);
    world.scene->run(2.0f);
    EXPECT_EQ(nullptr, world.scene->getFrameBuffer());
    EXPECT_EQ(0, world.scene->getViewportWidth());
    EXPECT_EQ(2.0f, world.scene->getTime());
    world.scene->setViewPort(0, 0, 8, 4);
    world.scene->run(1.0f);
    EXPECT_NE(nullptr, world.scene->getFrameBuffer());
}

// A later, larger viewport gets buffers of its size: the mappers never write past them.
TEST_F(SceneFrameTest, viewportGrowingAfterTheFirstFrameGetsBuffersOfItsSize) {
    world.addTexture("grid", 4, 4, [](int, int) { return 0x00ABCDEFu; });
    world.writeMesh("grid", enginetest::squareMesh("grid", 3.0f));
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0, 0, 4));
    world.assemble(8, 6);
    world.scene->run(0.0f);
    world.scene->setViewPort(0, 0, World::kWidth, World::kHeight);
    world.scene->run(0.0f);
    EXPECT_EQ(0x00ABCDEFu, world.pixel(World::kWidth - 1, World::kHeight - 1));
}

// 61 scene frames wrap at 60: after the 60th step of 1 the counter is 1 and the clock is back at 0.
TEST_F(SceneFrameTest, clockWrapsAtTheLastFrameAndCountsOneTurn) {
    world.addCamera(at(0, 0, 0));
    world.assemble();
    world.scene->setPreviewRange(1.0f, 60.0f);
    for (int frame = 1; frame <= 59; frame++)
        world.scene->run(1.0f);
    EXPECT_EQ(0, world.scene->getSceneTurnCounter());
    EXPECT_FLOAT_EQ(59.0f, world.scene->getTime());
    world.scene->run(1.0f);
    EXPECT_EQ(1, world.scene->getSceneTurnCounter());
    EXPECT_FLOAT_EQ(0.0f, world.scene->getTime());
    world.scene->run(1.0f);
    EXPECT_EQ(1, world.scene->getSceneTurnCounter());
}

// A step past the wrap point wraps once per frame; the counter catches up on the next frame.
TEST_F(SceneFrameTest, hugeStepWrapsOncePerFrame) {
    world.addCamera(at(0, 0, 0));
    world.assemble();
    world.scene->setPreviewRange(0.0f, 11.0f);
    world.scene->run(25.0f);
    EXPECT_EQ(1, world.scene->getSceneTurnCounter());
    EXPECT_FLOAT_EQ(15.0f, world.scene->getTime());
    world.scene->run(0.0f);
    EXPECT_EQ(2, world.scene->getSceneTurnCounter());
    EXPECT_FLOAT_EQ(5.0f, world.scene->getTime());
}

// Less than two scene frames leave no period to wrap by: the clock restarts each frame.
TEST_F(SceneFrameTest, sceneWithoutLengthRestartsItsClockEveryFrame) {
    world.addCamera(at(0, 0, 0));
    world.assemble();
    const float lengths[] = {0.0f, 1.0f};
    for (float length : lengths) {
        world.scene->setPreviewRange(0.0f, length);
        const int turns = world.scene->getSceneTurnCounter();
        world.scene->run(0.5f);
        world.scene->run(0.5f);
        EXPECT_EQ(0.0f, world.scene->getTime()) << length;
        EXPECT_EQ(turns + 2, world.scene->getSceneTurnCounter()) << length;
    }
}

// A "pyramid" node makes the scene refill its visible list every frame; the list
// borrows the nodes, so every later frame still finds them alive (the sanitizer
// build reports any use of a freed node).
TEST_F(SceneFrameTest, visibilityVolumeSelectionNeverFreesNodes) {
    world.addTexture("grid", 4, 4, [](int, int) { return 0x00123456u; });
    world.writeMesh("grid", enginetest::squareMesh("grid"));
    world.addCamera(at(0, 0, 0));
    world.addObject("grid", "grid", at(0, 0, 4));
    world.addNull("pyramid", at(0, 0, 0));
    world.assemble();
    for (int frame = 0; frame < 4; frame++)
        world.scene->run(1.0f);
    EXPECT_EQ(3u, world.scene->getCandidates().size());
    EXPECT_EQ(0x00123456u, world.pixel(32, 24));
}

TEST_F(SceneFrameTest, nodeOwningAnInsideboxIsNoCandidate) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* box = world.addNull("box", at(0, 0, 0));
    box->name = String("insidebox");
    world.addNull("other", at(0, 0, 0));
    world.assemble();
    ASSERT_EQ(2u, world.scene->getCandidates().size());
    EXPECT_EQ(world.scene->getSceneNodes()->getObject(2), world.scene->getCandidates()[1]);
}

// A chain of five nodes listed children first, plus two roots: the pair lists hold exactly
// two entries per parent link (at most 2 (N - 1)), parents always before their children.
TEST_F(SceneFrameTest, pairListsHoldTwoEntriesPerLinkInBreadthFirstOrder) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* chain[5];
    const char* names[5] = {"n4", "n3", "n2", "n1", "n0"};
    for (int i = 0; i < 5; i++)
        chain[i] = world.addNull(names[i], at(1, 0, 0));
    for (int i = 0; i < 4; i++) {
        chain[i]->motion->parentByName = true;
        chain[i]->motion->parentName = String(names[i + 1]);
    }
    world.assemble();
    world.scene->run(0.0f);
    const std::vector<ObjectInstance*>& pairs = world.scene->getTransformPairs();
    ASSERT_EQ(8u, pairs.size());
    EXPECT_EQ(8u, world.scene->getScalePairs().size());
    EXPECT_EQ(chain[4], pairs[0]);
    EXPECT_EQ(chain[3], pairs[1]);
    // n4 hangs four links below n0, each one unit along x: five units in all.
    EXPECT_FLOAT_EQ(5.0f, chain[0]->worldMatrix[3][0]);
    world.scene->run(0.0f);
    EXPECT_FLOAT_EQ(5.0f, chain[0]->worldMatrix[3][0]);
}

TEST_F(SceneFrameTest, parentScaleMultipliesTheChildScale) {
    world.addCamera(at(0, 0, 0));
    world.addNull("parent", scenetest::stillMotion(0, 0, 0, 0, 0, 0, 2, 3, 4));
    ObjectInstance* child = world.addNull("child", at(1, 0, 0));
    child->motion->sceneParentIndex = 2;
    child->motion->sceneParentKind = ObjectInstance::KIND_OBJECT;
    child->motion->sceneParentNumber = 1;
    world.assemble();
    world.scene->run(0.0f);
    EXPECT_FLOAT_EQ(2.0f, child->scaleX);
    EXPECT_FLOAT_EQ(4.0f, child->scaleZ);
    EXPECT_FLOAT_EQ(2.0f, child->worldMatrix[3][0]); // the offset is scaled by the parent
}

// A parent item that names no node, a missing motion and a self-parent leave roots.
TEST_F(SceneFrameTest, unresolvableParentsLeaveRoots) {
    FileLookup files;
    world.addCamera(at(0, 0, 0));
    ObjectInstance* lost = world.addNull("lost", at(1, 0, 0));
    lost->motion->sceneParentIndex = 77;
    lost->motion->sceneParentKind = ObjectInstance::KIND_OBJECT;
    lost->motion->sceneParentNumber = 77;
    SceneNode* bare = world.addNode("bare");
    bare->addLwoObject(String("bare"), true, bare, DataFolder(), &files); // no motion block at all
    world.assemble();
    EXPECT_EQ(-1, lost->motion->sceneParentIndex);
    world.scene->run(1.0f);
    EXPECT_FLOAT_EQ(1.0f, lost->worldMatrix[3][0]);
}

TEST_F(SceneFrameTest, olderDialectParentNumberCountsObjects) {
    world.addCamera(at(0, 0, 0));
    world.addLight("light", at(0, 0, 0));
    world.addNull("first", at(0, 0, 0));
    world.addNull("second", at(0, 3, 0));
    ObjectInstance* child = world.addNull("child", at(1, 0, 0));
    child->motion->sceneParentIndex = 2; // "ParentObject 2": the second object
    world.assemble();
    EXPECT_EQ(4, child->motion->sceneParentIndex);
    world.scene->run(0.0f);
    EXPECT_FLOAT_EQ(3.0f, child->worldMatrix[3][1]);
}

TEST_F(SceneFrameTest, parentTableCountsNodesByKindAndBonesOfTheirOwner) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* first = world.addNull("first", at(0, 0, 0));
    ObjectInstance* second = world.addNull("second", at(0, 0, 0));
    ObjectInstance* owners[3] = {second, first, second};
    for (int i = 0; i < 3; i++) {
        SceneNode* node = world.addNode("bone");
        ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, nullptr, nullptr, false, node);
        bone->boneState->boneOwner = owners[i];
        bone->addMotion3d(at(0, 0, 0), String("(unnamed)"));
        node->addBoneObject(String("bone"), bone);
    }
    struct Case {
        int owner, kind, number, expected;
    };
    const Case cases[] = {
        {0, 1, 1, 2}, {0, 1, 2, 3}, {0, 1, 3, -1}, {0, 3, 1, 1},  {2, 4, 1, 4},
        {2, 4, 2, 6}, {1, 4, 1, 5}, {1, 4, 2, -1}, {3, 4, 1, -1}, {0, 2, 1, -1},
    };
    const ParentTable table(world.scene->getSceneNodes());
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, table.find(c.owner, c.kind, c.number)) << c.owner << " " << c.kind << " " << c.number;
}

// The node named "(unnamed)" wins when it holds a camera; a light under that name (the
// older dialect names a light's node after its motion) is never taken for the camera.
TEST_F(SceneFrameTest, unnamedCameraNodeIsTheCameraElseTheFirstCamera) {
    ObjectInstance* first = world.addCamera(at(0, 0, 0), "cam1");
    world.addCamera(at(0, 0, 0), "cam2");
    EXPECT_EQ(first, world.scene->getFirstCamera());
    world.addLight("(unnamed)", at(0, 0, 0));
    EXPECT_EQ(first, world.scene->getFirstCamera());
}

// A light parented to the camera is a headlight: it switches every other light off.
TEST_F(SceneFrameTest, headlightIsTheOnlyLight) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* plain = world.addLight("plain", at(0, 0, 0));
    ObjectInstance* head = world.addLight("head", at(0, 0, 0));
    world.assemble();
    EXPECT_EQ(2, world.scene->getNumberOfLights());
    head->motion->sceneParentIndex = 1;
    EXPECT_EQ(1, world.scene->getNumberOfLights());
    EXPECT_EQ(head, world.scene->getLights().at(0));
    plain->motion->sceneParentIndex = 1;
    EXPECT_EQ(1, world.scene->getNumberOfLights());
    EXPECT_EQ(plain, world.scene->getLights().at(0));
}

TEST_F(SceneFrameTest, forceResetRestartsEveryMotionOnlyWhenTheCameraHasOne) {
    world.addCamera(at(0, 0, 0));
    ObjectInstance* thing = world.addNull("thing", scenetest::rampMotion(0, 0.0f, 50.0f, 50.0f));
    world.assemble();
    world.scene->setPreviewRange(0.0f, 100.0f);
    for (int i = 0; i < 5; i++)
        world.scene->run(1.0f);
    EXPECT_FLOAT_EQ(5.0f, thing->motion->getChannelValue(0));
    world.scene->forceResetScene();
    EXPECT_EQ(0.0f, world.scene->getTime());
    EXPECT_FLOAT_EQ(0.0f, thing->motion->getChannelValue(0));
}

TEST_F(SceneFrameTest, forceResetWithAMotionlessCameraOnlyResetsTheClock) {
    world.addCamera(nullptr);
    ObjectInstance* thing = world.addNull("thing", scenetest::rampMotion(0, 0.0f, 50.0f, 50.0f));
    world.assemble();
    world.scene->setPreviewRange(0.0f, 100.0f);
    for (int i = 0; i < 3; i++)
        world.scene->run(1.0f);
    ASSERT_FLOAT_EQ(3.0f, thing->motion->getChannelValue(0));
    world.scene->forceResetScene();
    EXPECT_EQ(0.0f, world.scene->getTime());
    EXPECT_FLOAT_EQ(3.0f, thing->motion->getChannelValue(0));
}

} // namespace

namespace {

// The headlight rule as each light once walked its own parent chain.
std::vector<ObjectInstance*> referenceLights(World& world, const std::vector<ObjectInstance*>& lights) {
    for (ObjectInstance* light : lights)
        if (light->setVisiblyParentCameraLight(world.scene->getCamera(), world.scene->getSceneNodes()))
            return {light};
    return lights;
}

} // namespace

// Every frame the lights' chains are walked once between them, each node's answer kept
// for the frame: the lights in use must be those of every light walking its own chain,
// whether a chain meets the camera, ends at the top or a missing node, or loops.
TEST_F(SceneFrameTest, lightsInUseMatchEachLightWalkingItsOwnChain) {
    world.addCamera(at(0, 0, 0)); // node 1
    std::vector<ObjectInstance*> lights;
    for (const char* name : {"l1", "l2", "l3", "l4", "l5"}) // nodes 2 ... 6
        lights.push_back(world.addLight(name, at(1, 2, 3)));
    ObjectInstance* null = world.addNull("n", at(0, 0, 0)); // node 7
    lights.push_back(world.addLight("l6", at(0, 1, 0)));    // node 8
    world.assemble();
    // parent node per item: l1 ... l5, the null, l6 (-1: none)
    const std::vector<std::vector<int>> cases = {
        {-1, -1, -1, -1, -1, -1, -1}, // no headlight: all six
        {-1, 2, 3, 4, 5, -1, 1},      // l6 below the camera
        {-1, 2, 3, 4, 5, 1, 7},       // l6 below the null below it
        {3, 2, -1, 6, 5, 8, 7},       // loops: l1-l2, l4-l5, null-l6
        {-1, 2, 3, 4, 5, 6, 7},       // one chain, no camera
        {7, 2, 3, 4, 5, 1, -1},       // l1 ... l5 below the null
        {40, 2, 99, 3, 0, 1, 5},      // missing nodes on the way
        {1, 1, 1, 1, 1, 1, 1},        // all: the first wins
    };
    std::vector<ObjectInstance*> items = lights;
    items.insert(items.begin() + 5, null);
    for (size_t c = 0; c < cases.size(); c++) {
        for (size_t i = 0; i < items.size(); i++)
            items[i]->motion->sceneParentIndex = cases[c][i];
        const std::vector<ObjectInstance*> expected = referenceLights(world, lights);
        ASSERT_EQ(static_cast<int>(expected.size()), world.scene->getNumberOfLights()) << "case " << c;
        EXPECT_EQ(expected, world.scene->getLights()) << "case " << c;
        world.scene->run(1.0f); // a frame agrees as well
        EXPECT_EQ(expected.size(), world.scene->getLights().size()) << "case " << c;
    }
}
