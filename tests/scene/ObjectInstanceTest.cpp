// Tests of ObjectInstance: rotations, scaling about the pivot and parent links, worked by hand.
#include <gtest/gtest.h>
#include "assets/FileLookup.h"

#include <cmath>
#include <memory>

#include "core/ObjectArrayList.h"
#include "core/DataFolder.h"
#include "core/ObjectLinkedList.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "SceneTestSupport.h"
#include "scene/Motion.h"

using scenetest::stillMotion;
using scenetest::transform;

namespace {

// A lone instance with no node list and no owning node; the false fourth argument gives it no
// "default" motion, unlike defaultMotionIsStillAtUnitScale, which passes true.
std::unique_ptr<ObjectInstance> makeInstance(int kind) {
    return std::unique_ptr<ObjectInstance>(new ObjectInstance(kind, nullptr, nullptr, false, nullptr));
}

// Maps (x, y, z) through m with the support's transform and checks each coordinate within tol.
void expectPoint(const float m[4][4], float x, float y, float z, float ex, float ey, float ez, float tol = 1e-5f) {
    float out[3];
    transform(m, x, y, z, out);
    EXPECT_NEAR(ex, out[0], tol);
    EXPECT_NEAR(ey, out[1], tol);
    EXPECT_NEAR(ez, out[2], tol);
}

// The motion is started before the world matrix is composed, the order every lone-instance test
// here relies on.
void evaluate(ObjectInstance* instance) {
    instance->startMotion();
    instance->composeWorldMatrix();
}

// A node holding one null object with the given motion; returns the node's root.
ObjectInstance* addNode(ObjectArrayList<SceneNode>* nodes, const char* name, Motion* motion,
                        int kind = ObjectInstance::KIND_OBJECT) {
    // Nodes are appended in order, so the first node added is the one a sceneParentIndex of 1
    // names in the tests below.
    SceneNode* node = new SceneNode(nullptr, nullptr, nullptr, nodes);
    nodes->addLast(node, String(name));
    ObjectInstance* instance;
    if (kind == ObjectInstance::KIND_OBJECT) {
        FileLookup files; // a null object loads no file
        instance = node->addLwoObject(String(name), true, node, DataFolder(), &files);
        instance->addMotion3d(motion, String("(unnamed)"));
    } else {
        // Lights and cameras are built directly with the node list and their node, and get their
        // single motion through setMotion rather than addMotion3d.
        instance = new ObjectInstance(kind, nodes, nullptr, false, node);
        instance->setMotion(motion);
        node->addLightObject(String(name), instance);
    }
    return instance;
}

} // namespace

TEST(ObjectInstance, heading90MapsXAxisWithTheEnginesRadianFactor) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    object->addMotion3d(stillMotion(0, 0, 0, 90, 0, 0), String("m"));
    evaluate(object.get());
    // 90 * 3.14 / 180 = 1.57 rad, not pi/2
    expectPoint(object->worldMatrix, 1, 0, 0, std::cos(1.57), 0, -std::sin(1.57));
    EXPECT_NEAR(0.000796f, object->worldMatrix[0][0], 1e-6f);
}

TEST(ObjectInstance, scaleTwoAboutPivotKeepsThePivotPoint) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    // A camera with no motion serves as an identity view for the view matrix.
    auto viewer = makeInstance(ObjectInstance::KIND_CAMERA); // identity view
    Motion* motion = stillMotion(1, 0, 0, 0, 0, 0, 2, 2, 2);
    motion->pivotX = 1.0f;
    object->addMotion3d(motion, String("m"));
    evaluate(object.get());
    object->addCamera(viewer.get());
    // the position channel puts the pivot back where it was: pivot fixed, (2,0,0) one unit further out
    expectPoint(object->viewMatrix, 1, 0, 0, 1, 0, 0);
    expectPoint(object->viewMatrix, 2, 0, 0, 3, 0, 0);
}

TEST(ObjectInstance, childOfScaledParentHasDoubledOffsetAndVertices) {
    FileLookup files;
    ObjectArrayList<SceneNode> nodes;
    SceneNode* node = new SceneNode(nullptr, nullptr, nullptr, &nodes);
    nodes.addLast(node, String("n"));
    ObjectInstance* parent = node->addLwoObject(String("a/parent.lwo"), true, node, DataFolder(), &files);
    ObjectInstance* child = node->addLwoObject(String("a/child.lwo"), true, node, DataFolder(), &files);
    parent->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0, 2, 2, 2), String("m"));
    Motion* childMotion = stillMotion(1, 0, 0, 0, 0, 0);
    // parentIndex 1 names the first instance added to this node, so the child's offset of 1 along
    // x is taken in the parent's doubled space.
    childMotion->parentIndex = 1;
    child->addMotion3d(childMotion, String("m"));
    auto viewer = makeInstance(ObjectInstance::KIND_CAMERA);

    // The node pipeline order: start motions, compose local matrices, resolve parents from the
    // first instance, then apply the camera to get viewMatrix.
    node->startMotion();
    node->composeLocalMatrices();
    node->treeSortParentObject(0);
    node->addCamera(viewer.get());

    // The parent's scale of 2 is carried into the child's scale.
    EXPECT_FLOAT_EQ(2.0f, child->scaleX);
    expectPoint(child->viewMatrix, 0, 0, 0, 2, 0, 0); // offset doubled
    expectPoint(child->viewMatrix, 1, 0, 0, 4, 0, 0); // vertex scaled by 2
}

TEST(ObjectInstance, secondMotionTakesTheFirstMotionsParentLink) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    Motion* first = stillMotion(0, 0, 0, 0, 0, 0);
    first->parentIndex = 3;
    first->parentByName = true;
    first->parentName = String("hull");
    object->addMotion3d(first, String("walk"));
    // A second name returns the new motion, which copies the first motion's parent index, by-name
    // flag and parent name, while the current motion stays the first.
    Motion* second = object->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0), String("run"));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(3, second->parentIndex);
    EXPECT_TRUE(second->parentByName);
    EXPECT_TRUE(second->parentName == String("hull"));
    EXPECT_EQ(first, object->motion); // the first stays current
}

TEST(ObjectInstance, motionUnderAnExistingNameIsDeletedNotOrphaned) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    Motion* first = object->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0), String("walk"));
    // the duplicate is deleted here; the leak checker of the sanitizer build would see an orphan
    EXPECT_EQ(nullptr, object->addMotion3d(stillMotion(1, 1, 1, 0, 0, 0), String("walk")));
    EXPECT_EQ(1, object->motions->getSize());
    EXPECT_EQ(first, object->motion);
}

TEST(ObjectInstance, setMotion3dSwitchesOnlyToKnownNames) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    Motion* walk = object->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0), String("walk"));
    Motion* run = object->addMotion3d(stillMotion(5, 0, 0, 0, 0, 0), String("run"));
    // An unknown name leaves the current motion unchanged.
    object->setMotion3d(String("fly"));
    EXPECT_EQ(walk, object->motion);
    object->setMotion3d(String("run"));
    EXPECT_EQ(run, object->motion);
}

TEST(ObjectInstance, defaultMotionIsStillAtUnitScale) {
    std::unique_ptr<ObjectInstance> object(
        new ObjectInstance(ObjectInstance::KIND_OBJECT, nullptr, nullptr, true, nullptr));
    ASSERT_NE(nullptr, object->getMotion3d(String("default")));
    evaluate(object.get());
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_FLOAT_EQ(r == c ? 1.0f : 0.0f, object->worldMatrix[r][c]);
}

TEST(ObjectInstance, pivotRotationIsBuiltOnceFromTheFirstEvaluation) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    Motion* motion = stillMotion(0, 0, 0, 0, 0, 0);
    motion->pivotHeading = 90.0f;
    object->addMotion3d(motion, String("m"));
    evaluate(object.get());
    // Changing pivotHeading after the first evaluation has no effect: the result still shows the
    // 90° turn.
    motion->pivotHeading = 0.0f;
    evaluate(object.get());
    expectPoint(object->worldMatrix, 1, 0, 0, std::cos(1.57), 0, -std::sin(1.57));
}

TEST(ObjectInstance, lightAndCameraIgnoreTheirScaleChannels) {
    for (int kind : {ObjectInstance::KIND_LIGHT, ObjectInstance::KIND_CAMERA}) {
        SCOPED_TRACE(kind);
        auto item = makeInstance(kind);
        // Scale channels of 5, 6 and 7 are set, yet lights and cameras must report unit scale.
        item->setMotion(stillMotion(0, 0, 0, 0, 0, 0, 5, 6, 7));
        item->startMotion();
        EXPECT_FLOAT_EQ(1.0f, item->scaleX);
        EXPECT_FLOAT_EQ(1.0f, item->scaleY);
        EXPECT_FLOAT_EQ(1.0f, item->scaleZ);
    }
}

// Mended: an own scale of 0 made the parents' factor 0/0 = NaN.
TEST(ObjectInstance, scaleKeyedToZeroGivesFiniteMatrices) {
    // The parent's scale is keyed to 0 and the child sits 3 along x with its own x scale 0; every
    // matrix entry must stay finite.
    FileLookup files;
    ObjectArrayList<SceneNode> nodes;
    SceneNode* node = new SceneNode(nullptr, nullptr, nullptr, &nodes);
    nodes.addLast(node, String("n"));
    ObjectInstance* parent = node->addLwoObject(String("a/p.lwo"), true, node, DataFolder(), &files);
    ObjectInstance* child = node->addLwoObject(String("a/c.lwo"), true, node, DataFolder(), &files);
    parent->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0, 0, 0, 0), String("m"));
    Motion* childMotion = stillMotion(3, 0, 0, 0, 0, 0, 0, 1, 1);
    childMotion->parentIndex = 1;
    child->addMotion3d(childMotion, String("m"));
    auto viewer = makeInstance(ObjectInstance::KIND_CAMERA);
    node->startMotion();
    node->composeLocalMatrices();
    node->treeSortParentObject(0);
    node->addCamera(viewer.get());
    for (ObjectInstance* instance : {parent, child})
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                EXPECT_TRUE(std::isfinite(instance->worldMatrix[r][c]));
                EXPECT_TRUE(std::isfinite(instance->viewMatrix[r][c]));
            }
    EXPECT_FLOAT_EQ(0.0f, child->worldMatrix[3][0]); // factor 0, not NaN
}

// Mended: lights and cameras have no motion list; restarting them walked a null list.
TEST(ObjectInstance, restartOfLightAndCameraRestartsTheirOneMotion) {
    for (int kind : {ObjectInstance::KIND_LIGHT, ObjectInstance::KIND_CAMERA}) {
        SCOPED_TRACE(kind);
        auto item = makeInstance(kind);
        // Four steps of 1 give 4, so the ramp rises one unit per frame; resetAllMotion3d must
        // bring it back to the frame-0 value.
        item->setMotion(scenetest::rampMotion(Motion::CHANNEL_X, 0, 10, 10));
        for (int frame = 0; frame < 4; frame++)
            item->increaseTime(1.0f, 0.0f, 100.0f);
        EXPECT_NEAR(4.0f, item->motion->getChannelValue(0), 1e-4f);
        item->resetAllMotion3d();
        EXPECT_NEAR(0.0f, item->motion->getChannelValue(0), 1e-4f);
    }
}

TEST(ObjectInstance, instanceWithoutMotionIgnoresTimeAndEvaluation) {
    auto object = makeInstance(ObjectInstance::KIND_OBJECT);
    // With no motion, the time calls do nothing and evaluation leaves the identity: unit diagonal
    // and zero translation.
    object->increaseTime(1.0f, 0.0f, 10.0f);
    object->resetAllMotion3d();
    evaluate(object.get());
    EXPECT_FLOAT_EQ(1.0f, object->worldMatrix[0][0]);
    EXPECT_FLOAT_EQ(0.0f, object->worldMatrix[3][0]);
}

TEST(ObjectInstance, cameraViewMatrixInvertsItsPlacement) {
    struct Case {
        float x, y, z, h;
        float px, py, pz;
        float ex, ey, ez;
        const char* why;
    };
    // The engine's 1.57 is used instead of pi/2, so the expected points match its rotations.
    const float c = std::cos(1.57f), s = std::sin(1.57f);
    // Third case traced: (5,0,1) minus the camera's x of 5 is (0,0,1), and the inverse of the 90°
    // turn gives (-s, 0, c).
    const Case cases[] = {
        {0, 0, -10, 0, 0, 0, 0, 0, 0, 10, "moved back 10: the origin lies 10 ahead"},
        {0, 0, 0, 90, 1, 0, 0, c, 0, s, "turned to +x: a point on +x lies ahead"},
        {5, 0, 0, 90, 5, 0, 1, -s, 0, c, "translation removed before the turn"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        auto camera = makeInstance(ObjectInstance::KIND_CAMERA);
        camera->setMotion(stillMotion(k.x, k.y, k.z, k.h, 0, 0));
        // Without a node list, the view comes from the camera's own motion alone.
        camera->setCameraPosition(nullptr);
        expectPoint(camera->viewMatrix, k.px, k.py, k.pz, k.ex, k.ey, k.ez);
    }
}

TEST(ObjectInstance, cameraChainFollowsTheNodeAboveIt) {
    ObjectArrayList<SceneNode> nodes;
    addNode(&nodes, "ship", stillMotion(5, 0, 0, 0, 0, 0));
    Motion* cameraMotion = stillMotion(0, 0, -2, 0, 0, 0);
    // Scene parent 1 is the ship node, so the camera sits at 5 + 0, 0, -2 and the ship's origin
    // maps to (0, 0, 2).
    cameraMotion->sceneParentIndex = 1;
    ObjectInstance* camera = addNode(&nodes, "(unnamed)", cameraMotion, ObjectInstance::KIND_CAMERA);
    camera->setCameraPosition(&nodes);
    // the camera sits at (5, 0, -2): the ship's origin is 2 ahead
    expectPoint(camera->viewMatrix, 5, 0, 0, 0, 0, 2);
}

TEST(ObjectInstance, objectChainComposesNodeRootsUpwards) {
    ObjectArrayList<SceneNode> nodes;
    Motion* top = stillMotion(0, 0, 0, 90, 0, 0);
    addNode(&nodes, "top", top);
    Motion* middle = stillMotion(1, 0, 0, 0, 0, 0);
    middle->sceneParentIndex = 1;
    addNode(&nodes, "middle", middle);
    Motion* leaf = stillMotion(0, 2, 0, 0, 0, 0);
    leaf->sceneParentIndex = 2;
    ObjectInstance* item = addNode(&nodes, "leaf", leaf);
    // chainMatrix is built from the nodes above the item: leaf's parent is node 2 (middle), and
    // middle's parent is node 1 (top).
    item->reserveTreeInstance(&nodes);
    // (0,0,0) -> leaf (0,2,0) -> middle (1,2,0) -> top's heading 90: (c, 2, -s)
    expectPoint(item->chainMatrix, 0, 0, 0, std::cos(1.57), 2, -std::sin(1.57));
    // The y of 2 is untouched by top's heading, which turns only x and z.
    EXPECT_NEAR(2.0f, item->getCalculatedPositionYPreCalc(), 1e-5f);
}

// Mended: scene parent indexes that name no node or loop back used to read outside
// the node list or walk forever.
TEST(ObjectInstance, chainsStopAtMissingNodesAndCycles) {
    // Nodes a and b name each other (a → 2, b → 1), and the camera names node 9 of three.
    ObjectArrayList<SceneNode> nodes;
    Motion* a = stillMotion(1, 0, 0, 0, 0, 0);
    a->sceneParentIndex = 2;
    ObjectInstance* first = addNode(&nodes, "a", a);
    Motion* b = stillMotion(0, 1, 0, 0, 0, 0);
    b->sceneParentIndex = 1;
    addNode(&nodes, "b", b);
    Motion* lost = stillMotion(0, 0, 7, 0, 0, 0);
    lost->sceneParentIndex = 9;
    ObjectInstance* orphan = addNode(&nodes, "lost", lost, ObjectInstance::KIND_CAMERA);

    first->reserveTreeInstance(&nodes); // a -> b -> (a again: stop)
    // b's (0,1,0) and a's (1,0,0) are each applied once before the repeat of a ends the chain.
    expectPoint(first->chainMatrix, 0, 0, 0, 1, 1, 0);
    // The orphan camera's chain is broken, so first is not found under it.
    EXPECT_FALSE(first->setVisiblyParentCameraLight(orphan, &nodes));

    // Sentinel value: a camera whose scene parent is missing must leave viewMatrix untouched.
    orphan->viewMatrix[3][0] = 42.0f;
    orphan->setCameraPosition(&nodes);
    EXPECT_FLOAT_EQ(42.0f, orphan->viewMatrix[3][0]); // camera: view unchanged
    orphan->reserveTreeInstance(&nodes);
    expectPoint(orphan->chainMatrix, 0, 0, 0, 0, 0, 0); // object chain: identity
}

// A chain deeper than the short search keeps its elements in a hash set: it must
// end at the same element. 100 nulls each one step along x, the top one looping back
// to the 50th: an object below the last gets every null once (100 steps).
TEST(ObjectInstance, deepChainsStopAtTheFirstRepeatedNode) {
    ObjectArrayList<SceneNode> nodes;
    const int depth = 100;
    for (int i = 0; i < depth; i++) {
        Motion* step = stillMotion(1, 0, 0, 0, 0, 0);
        // Node 1 (i = 0) is the top and points to node 50; each later node i + 1 sits under node
        // i; the item sits under node 100. The chain visits 100 down to 1, then meets 50 again and
        // stops, giving 100 steps of 1.
        step->sceneParentIndex = i == 0 ? 50 : i; // node i + 1 below node i
        addNode(&nodes, "n", step);
    }
    Motion* below = stillMotion(0, 0, 0, 0, 0, 0);
    below->sceneParentIndex = depth;
    ObjectInstance* item = addNode(&nodes, "item", below);
    item->reserveTreeInstance(&nodes);
    expectPoint(item->chainMatrix, 0, 0, 0, static_cast<float>(depth), 0, 0);
    Motion* top = nodes.getObject(0)->root->motion;
    // Without the loop, the same 100 nodes are visited.
    top->sceneParentIndex = -1; // no loop: the same 100
    item->reserveTreeInstance(&nodes);
    expectPoint(item->chainMatrix, 0, 0, 0, static_cast<float>(depth), 0, 0);
    // depth + 1 is the item's own node, so the loop runs through the item and is cut at the first
    // repeat, again after 100 steps.
    top->sceneParentIndex = depth + 1; // loops through the item
    item->reserveTreeInstance(&nodes);
    expectPoint(item->chainMatrix, 0, 0, 0, static_cast<float>(depth), 0, 0);
}

TEST(ObjectInstance, lightBelowTheCameraIsFoundOnItsChain) {
    ObjectArrayList<SceneNode> nodes;
    // The camera is node 1, headlight names it as its scene parent, and lamp has none.
    ObjectInstance* camera = addNode(&nodes, "(unnamed)", stillMotion(0, 0, 0, 0, 0, 0), ObjectInstance::KIND_CAMERA);
    Motion* headMotion = stillMotion(0, 0, 0, 0, 0, 0);
    headMotion->sceneParentIndex = 1;
    ObjectInstance* headlight = addNode(&nodes, "head", headMotion, ObjectInstance::KIND_LIGHT);
    ObjectInstance* lamp = addNode(&nodes, "lamp", stillMotion(0, 0, 0, 0, 0, 0), ObjectInstance::KIND_LIGHT);
    // visible is cleared first, so the check below shows the call sets it when the camera is on
    // the light's chain.
    headlight->visible = false;
    EXPECT_TRUE(headlight->setVisiblyParentCameraLight(camera, &nodes));
    EXPECT_TRUE(headlight->visible);
    EXPECT_FALSE(lamp->setVisiblyParentCameraLight(camera, &nodes));
    // A null camera is never found.
    EXPECT_FALSE(headlight->setVisiblyParentCameraLight(nullptr, &nodes));
}

TEST(ObjectInstance, lightViewIsWorldTimesCameraView) {
    auto light = makeInstance(ObjectInstance::KIND_LIGHT);
    auto camera = makeInstance(ObjectInstance::KIND_CAMERA);
    light->setMotion(stillMotion(1, 2, 3, 0, 0, 0));
    evaluate(light.get());
    camera->setMotion(stillMotion(0, 0, -10, 0, 0, 0));
    camera->setCameraPosition(nullptr);
    light->setLightPosition(camera.get());
    // The light's world position (1,2,3) through the view of a camera at z = -10 gives (1, 2, 13).
    expectPoint(light->viewMatrix, 0, 0, 0, 1, 2, 13);
}
