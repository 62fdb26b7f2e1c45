// Tests of SceneNode: instance names, shared meshes, null objects and the matrices of parent chains.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "render/TriangleBatch.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/ParentTable.h"
#include "SceneTestSupport.h"
#include "scene/Motion.h"

using scenetest::rampMotion;
using scenetest::stillMotion;

namespace {

// A node over a scene list of its own, the node being the list's only entry.
struct NodeFixture {
    FileLookup files; // the lookup the loads below share
    // The scene list the node is put in; the reserveTree test adds a second node to it.
    ObjectArrayList<SceneNode> nodes;
    ObjectLinkedList<Mesh> meshes;
    // Added to nodes as the first and only entry. frame() passes 0 to treeSortParentObject for it.
    SceneNode* node;

    NodeFixture() {
        node = new SceneNode(nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String("node"));
    }

    // a null object under the given name, with a still motion at (x, y, z) and a node-level parent
    ObjectInstance* add(const char* name, float x, float y, float z, int parentIndex = -1) {
        // Passing true makes the instance a null object, as the path-naming test checks, so no
        // mesh file has to exist. The name comes from the path: objects/hull.lwo gives hull.
        ObjectInstance* instance =
            node->addLwoObject(String("objects/") + name + ".lwo", true, node, DataFolder(), &files);
        // Rotation channels are 0 and scale channels keep their default of 1. An unparented
        // instance's calculated position is therefore exactly (x, y, z).
        Motion* motion = stillMotion(x, y, z, 0, 0, 0);
        // The tests use parentIndex as a 1-based position in the node's instance list. In the
        // breadth-first test, 2 names the second instance added and 3 the third, while 0 and -1
        // leave an instance unparented.
        motion->parentIndex = parentIndex;
        instance->addMotion3d(motion, String("(unnamed)"));
        return instance;
    }

    // One frame in the order the tests use: evaluate motions, compose local matrices, then run the
    // parent pass whose results expectPosition reads.
    void frame() {
        node->startMotion();
        node->composeLocalMatrices();
        node->treeSortParentObject(0);
    }
};

// The 1e-5 tolerance is ample for the small whole-number sums these tests produce.
void expectPosition(ObjectInstance* instance, float x, float y, float z) {
    EXPECT_NEAR(x, instance->getCalculatedPositionX(), 1e-5f);
    EXPECT_NEAR(y, instance->getCalculatedPositionY(), 1e-5f);
    EXPECT_NEAR(z, instance->getCalculatedPositionZ(), 1e-5f);
}

} // namespace

TEST(SceneNode, addLwoObjectNamesInstancesFromThePath) {
    FileLookup files;
    struct Case {
        const char* path;
        const char* name;
        const char* why;
    };
    // The name is the text between the last slash and the last dot after it. For a.b/c.d.lwo the
    // file part c.d.lwo loses only .lwo. A path with no slash, or with no dot after the slash,
    // gives an empty name.
    const Case cases[] = {
        {"data/object/ship.lwo", "ship", "directory and extension cut"},
        {"ship.lwo", "", "no slash: empty name"},
        {"data/object/ship", "", "no dot after the slash: empty name"},
        {"a.b/c.d.lwo", "c.d", "last dot of the file part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh fixture per case, so the root check sees the first instance added to an empty
        // node.
        NodeFixture f;
        ObjectInstance* instance = f.node->addLwoObject(String(c.path), true, f.node, DataFolder(), &files);
        EXPECT_TRUE(instance->name == String(c.name));
        EXPECT_TRUE(instance->nullObject);
        EXPECT_EQ(f.node, instance->owner);
        // The first instance added becomes the node's root.
        EXPECT_EQ(instance, f.node->root);
    }
}

TEST(SceneNode, sameObjectFileSharesOneMesh) {
    FileLookup files;
    NodeFixture f;
    // no cache file exists: the mesh is registered all the same (format 0) and never drawn
    ObjectInstance* a = f.node->addLwoObject(String("missing-objects/ship.lwo"), false, f.node, DataFolder(), &files);
    // Same path a second time: the mesh the first call registered is reused, not loaded again.
    ObjectInstance* b = f.node->addLwoObject(String("missing-objects/ship.lwo"), false, f.node, DataFolder(), &files);
    ASSERT_NE(nullptr, a->mesh);
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_EQ(1, f.meshes.getSize());
    EXPECT_FALSE(a->nullObject);
    EXPECT_EQ(Mesh::FORMAT_NONE, a->mesh->getFormat());
}

TEST(SceneNode, addedItemsBecomeNullObjects) {
    NodeFixture f;
    // Built outside the node with nullObject cleared, so the test shows that addLightObject sets
    // it.
    ObjectInstance* light = new ObjectInstance(ObjectInstance::KIND_LIGHT, &f.nodes, nullptr, false, f.node);
    light->nullObject = false;
    EXPECT_EQ(light, f.node->addLightObject(String("lamp"), light));
    EXPECT_TRUE(light->nullObject);
    EXPECT_EQ(light, f.node->findInstance(String("lamp")));
    EXPECT_EQ(nullptr, f.node->findInstance(String("lump")));
    // A null item passed to addCameraObject comes back as null.
    EXPECT_EQ(nullptr, f.node->addCameraObject(String("x"), nullptr));
}

TEST(SceneNode, singleInstanceKeepsItsLocalMatrixAndBuildsNoPairs) {
    NodeFixture f;
    ObjectInstance* only = f.add("only", 1, 2, 3);
    // The first frame builds the parent tables and the second replays them. With no parented
    // instance, neither pair array is ever allocated.
    f.frame();
    f.frame();
    expectPosition(only, 1, 2, 3);
    EXPECT_EQ(nullptr, f.node->transformPairs);
    EXPECT_EQ(nullptr, f.node->scalePairs);
}

TEST(SceneNode, childrenListedBeforeTheirParentsFollowThemBreadthFirst) {
    NodeFixture f;
    // Each child is added before its parent, so the parent pass cannot follow list order.
    // Otherwise the grandchild would use a child matrix not yet moved by the root.
    ObjectInstance* grandchild = f.add("grandchild", 0, 0, 1, 2); // parent: child (2)
    ObjectInstance* child = f.add("child", 0, 1, 0, 3);           // parent: root (3)
    ObjectInstance* treeRoot = f.add("root", 10, 0, 0);
    for (int frame = 0; frame < 2; frame++) { // built, then replayed
        SCOPED_TRACE(frame);
        f.frame();
        expectPosition(treeRoot, 10, 0, 0);
        expectPosition(child, 10, 1, 0);
        expectPosition(grandchild, 10, 1, 1);
    }
    // Two parent links give four entries. The root comes first, then child, i.e. breadth-first
    // from the top of the tree.
    EXPECT_EQ(4, f.node->transformPairEntries);
    EXPECT_EQ(treeRoot, f.node->transformPairs[0]);
    EXPECT_EQ(child, f.node->transformPairs[1]);
}

// Mended: parent indexes naming no instance, or forming a cycle, must neither read
// outside the instance list nor loop; such instances keep their own matrices.
TEST(SceneNode, brokenParentIndexesLeaveInstancesUnparented) {
    NodeFixture f;
    // Under the 1-based rule, a names b (2) and b names a (1).
    ObjectInstance* a = f.add("a", 1, 0, 0, 2); // a <-> b: a cycle
    ObjectInstance* b = f.add("b", 0, 1, 0, 1);
    ObjectInstance* lost = f.add("lost", 0, 0, 1, 99); // no instance 99
    ObjectInstance* self = f.add("self", 2, 0, 0, 4);  // its own parent
    // Index 0 names no instance, the same as -1.
    ObjectInstance* zero = f.add("zero", 3, 0, 0, 0);
    f.frame();
    f.frame();
    expectPosition(a, 1, 0, 0);
    expectPosition(b, 0, 1, 0);
    expectPosition(lost, 0, 0, 1);
    expectPosition(self, 2, 0, 0);
    expectPosition(zero, 3, 0, 0);
    // No link survives, so no pair entries are recorded.
    EXPECT_EQ(0, f.node->transformPairEntries);
}

TEST(SceneNode, correctParentNameResolvesNamesAndNumbers) {
    NodeFixture f;
    f.add("hull", 0, 0, 0);
    ObjectInstance* mast = f.add("mast", 0, 0, 0);
    ObjectInstance* flag = f.add("flag", 0, 0, 0);
    // mast names its parent by name. correctParentName turns flag into its 1-based position, 3.
    mast->motion->parentByName = true;
    mast->motion->parentName = String("flag");
    // The scene-file number (object 1) replaces this index, which becomes 1, the hull.
    flag->motion->parentIndex = 5; // scene-file number: object 1
    flag->motion->parentKind = ObjectInstance::KIND_OBJECT;
    flag->motion->parentNumber = 1;
    ObjectInstance* stray = f.add("stray", 0, 0, 0);
    stray->motion->parentByName = true;
    stray->motion->parentName = String("nothing");
    stray->motion->parentIndex = -1;
    f.node->correctParentName();
    EXPECT_EQ(3, mast->motion->parentIndex);
    EXPECT_EQ(1, flag->motion->parentIndex);
    EXPECT_EQ(-1, stray->motion->parentIndex); // unknown name: unchanged
    // The table maps object number 2 to index 2. A number past the objects present, or a kind with
    // no entries, gives -1. The first argument is passed as the tests give it.
    const ParentTable table(f.node->instances);
    EXPECT_EQ(2, table.find(0, ObjectInstance::KIND_OBJECT, 2));
    EXPECT_EQ(-1, table.find(0, ObjectInstance::KIND_OBJECT, 9));
    EXPECT_EQ(-1, table.find(1, ObjectInstance::KIND_BONE, 1)); // no bones
}

TEST(SceneNode, nodeClockWrapsKeepingTheExcess) {
    NodeFixture f;
    // Trace: 0+4=4 and 4+4=8. Then 8+4=12 passes 10 and keeps the excess, 12-10=2, and 2+4=6.
    const float expected[] = {4.0f, 8.0f, 2.0f, 6.0f}; // wraps at 11 - 1 = 10
    for (float t : expected) {
        f.node->increaseTime(4.0f, 0.0f, 11.0f);
        EXPECT_FLOAT_EQ(t, f.node->time);
    }
}

TEST(SceneNode, restartReachesLightsWithoutAMotionList) {
    NodeFixture f;
    ObjectInstance* light = new ObjectInstance(ObjectInstance::KIND_LIGHT, &f.nodes, nullptr, false, f.node);
    // The motion is set directly rather than through addMotion3d, so the light has a motion but no
    // motion list.
    light->setMotion(rampMotion(Motion::CHANNEL_X, 0, 10, 10));
    f.node->addLightObject(String("lamp"), light);
    for (int frame = 0; frame < 3; frame++)
        f.node->increaseTime(1.0f, 0.0f, 100.0f);
    // After three one-frame steps the ramp's channel 0 is off its start. The reset must rewind
    // both that channel (to the ramp's start, 0) and the node clock.
    f.node->forceResetTimeForMotion(0.0f);
    EXPECT_NEAR(0.0f, light->motion->getChannelValue(0), 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, f.node->time);
}

TEST(SceneNode, setTransparentAndVisibilityReachNamedInstances) {
    NodeFixture f;
    ObjectInstance* glass = f.add("glass", 0, 0, 0);
    f.node->setTransparent(String("glass"), true);
    // An unknown name changes nothing and must not fail.
    f.node->setTransparent(String("nothing"), true);
    EXPECT_TRUE(glass->transparent);
    glass->visible = false;
    TriangleBatch batch;
    // Passes if the call returns: glass is a null object with no mesh, hidden besides.
    f.node->draw3dAcc(batch); // null objects draw nothing
}

TEST(SceneNode, reserveTreeGivesObjectsTheirCrossNodeWorld) {
    FileLookup files;
    NodeFixture f;
    f.add("base", 1, 0, 0);
    // A second node in the same list, sharing the first node's mesh list.
    SceneNode* upper = new SceneNode(nullptr, nullptr, &f.meshes, &f.nodes);
    f.nodes.addLast(upper, String("upper"));
    ObjectInstance* item = upper->addLwoObject(String("a/item.lwo"), true, upper, DataFolder(), &files);
    Motion* motion = stillMotion(0, 2, 0, 0, 0, 0);
    // sceneParentIndex 1 puts item under the first node's world. Base's (1, 0, 0) plus the item's
    // own (0, 2, 0) gives (1, 2, 0) with no frame() call, only reserveTree.
    motion->sceneParentIndex = 1;
    item->addMotion3d(motion, String("m"));
    upper->reserveTree();
    expectPosition(item, 1, 2, 0);
}
