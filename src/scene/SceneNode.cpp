// SceneNode: a node's instances, their parent links, and their matrices multiplied down the hierarchy.
#include "scene/SceneNode.h"

#include <cstring>
#include <utility>
#include <vector>

#include "assets/Mesh.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matrix4.h"
#include "scene/ObjectInstance.h"
#include "scene/ParentPairs.h"
#include "scene/ParentTable.h"
#include "scene/Motion.h"

// The instance list starts empty and is owned here. Null pair arrays mean that the first tree pass
// builds the pairs.
SceneNode::SceneNode(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<Mesh>* meshes,
                     ObjectArrayList<SceneNode>* sceneNodes)
    : time(0.0f), root(nullptr), textures(textures), textures2(textures2),
      instances(new ObjectArrayList<ObjectInstance>()), sceneNodes(sceneNodes), meshes(meshes), transformPairs(nullptr),
      transformPairEntries(0), scalePairs(nullptr), scalePairEntries(0), cameraParentSeen(false),
      positionOnlyParentSeen(false) {}

SceneNode::~SceneNode() {
    deletePairs();
    delete instances;
}

// ---------------------------------------------------------------------------
// Building

// The part of path after its last "/" and before its last "."; empty when either is missing.
static String instanceNameOf(const String& path) {
    const char* text = path.getBuffer();
    const char* slash = text != nullptr ? std::strrchr(text, '/') : nullptr;
    // The dot is searched only after the last slash, so a dot in a folder name is ignored. For
    // example, "objects/ship.lwo" gives "ship", while "ship.lwo", which has no slash, gives an
    // empty name.
    const char* dot = slash != nullptr ? std::strrchr(slash + 1, '.') : nullptr;
    String name;
    if (dot != nullptr)
        name.setString(slash + 1, static_cast<int>(dot - (slash + 1)));
    else
        name.setString("", 0);
    return name;
}

ObjectInstance* SceneNode::addLwoObject(const String& path, bool nullObject, SceneNode* owner, const DataFolder& data,
                                        FileLookup* files) {
    // A null owner makes this node the owner.
    ObjectInstance* instance =
        new ObjectInstance(ObjectInstance::KIND_OBJECT, sceneNodes, instances, false, owner != nullptr ? owner : this);
    String name = instanceNameOf(path);
    // With nullObject set, the instance gets no mesh here and setNullObject is not called either.
    if (!nullObject) {
        // meshes are shared by name; without a registry nobody could own a new mesh
        Mesh* mesh = meshes != nullptr ? meshes->getObject(name) : nullptr;
        if (mesh == nullptr && meshes != nullptr) {
            mesh = new Mesh(textures, data, files);
            mesh->load(path); // a mesh without files stays registered, empty, and draws nothing
            meshes->addLast(mesh, mesh->getBaseName());
        }
        if (mesh != nullptr) {
            instance->lwoLoad(mesh);
        } else {
            // This happens only when there is no mesh registry.
            instance->setNullObject();
        }
    }
    return appendInstance(instance, std::move(name));
}

ObjectInstance* SceneNode::addLightObject(const String& name, ObjectInstance* instance) {
    if (instance == nullptr)
        return nullptr;
    // Lights, bones and cameras all become null objects; the bone and camera variants only forward
    // to this call.
    instance->setNullObject();
    return appendInstance(instance, name);
}

ObjectInstance* SceneNode::addBoneObject(const String& name, ObjectInstance* instance) {
    return addLightObject(name, instance);
}

ObjectInstance* SceneNode::addCameraObject(const String& name, ObjectInstance* instance) {
    return addLightObject(name, instance);
}

// Names the instance, appends it (the list owns it from here) and invalidates the tree.
ObjectInstance* SceneNode::appendInstance(ObjectInstance* instance, String name) {
    if (instance->owner == nullptr)
        instance->owner = this;
    // The list gets the name before it is moved into the instance, because the move leaves name
    // empty.
    instances->addLast(instance, name);
    instance->name = std::move(name);
    // The first appended instance becomes root unless setRoot was called earlier.
    if (root == nullptr)
        root = instance;
    // Each append drops the cached pair lists.
    resizeTree();
    return instance;
}

void SceneNode::setRoot(ObjectInstance* instance) {
    root = instance;
}

int SceneNode::instanceCount() {
    return instances->getSize();
}

ObjectInstance* SceneNode::instanceAt(int index) {
    return instances->getObject(index);
}

ObjectInstance* SceneNode::findInstance(const String& name) {
    // The first match in list order wins; slots that are null are skipped.
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr && instance->name == name)
            return instance;
    }
    return nullptr;
}

void SceneNode::setTransparent(String name, bool flag) {
    ObjectInstance* instance = findInstance(name);
    if (instance != nullptr)
        instance->transparent = flag;
}

// The pairs are made again by the next tree pass.
void SceneNode::resizeTree() {
    deletePairs();
}

void SceneNode::deletePairs() {
    // Both counts go back to 0 together with the pointers, so treeSortParentObject sees null and
    // builds again.
    delete[] transformPairs;
    delete[] scalePairs;
    transformPairs = nullptr;
    scalePairs = nullptr;
    transformPairEntries = 0;
    scalePairEntries = 0;
}

// ---------------------------------------------------------------------------
// Parents and bones

void SceneNode::correctParentName() {
    // The table is built once, before any link changes, so all lookups see the same list.
    const ParentTable table(instances);
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        Motion* motion = instance != nullptr ? instance->motion : nullptr;
        if (motion == nullptr)
            continue;
        if (motion->parentByName) {
            const int position = table.position(motion->parentName);
            // An unknown name leaves parentIndex as it was.
            if (position > 0)
                motion->parentIndex = position;
        } else if (motion->parentIndex != -1) {
            motion->parentIndex = table.find(motion->boneOwnerNumber, motion->parentKind, motion->parentNumber);
        }
    }
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance == nullptr || instance->kind != ObjectInstance::KIND_BONE)
            continue;
        // Each bone gets the node's instance list before its rest pose is prepared.
        instance->siblings = instances;
        instance->prepareBoneRestPose();
    }
    deletePairs(); // parents changed: rebuild the tree
}

void SceneNode::createBones() {
    // In the first pass every object gets its skin info, and only then, in the second pass, does
    // any bone build its chain.
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr && instance->kind == ObjectInstance::KIND_OBJECT)
            instance->createBoneSkinInfo();
    }
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr && instance->kind == ObjectInstance::KIND_BONE)
            instance->makeReserveTreeListBone();
    }
}

void SceneNode::setMotion3d(String name) {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr)
            instance->setMotion3d(name);
    }
    // Switching motions can change the parent fields, so the links are resolved again, and that
    // also drops the cached pairs.
    correctParentName();
}

void SceneNode::forceResetTimeForMotion(float t) {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        // Only instances that have a motion restart; the node clock takes t either way.
        if (instance != nullptr && instance->motion != nullptr)
            instance->resetAllMotion3d();
    }
    time = t;
}

// ---------------------------------------------------------------------------
// Per frame

void SceneNode::startMotion() {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr)
            instance->startMotion();
    }
    // After the motions start, the scale pass (mode 1) multiplies scales down the tree.
    treeSortParentObject(1);
}

void SceneNode::composeLocalMatrices() {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr)
            instance->composeWorldMatrix();
    }
}

static int parentIndexOf(const ObjectInstance* instance) {
    return instance->motion != nullptr ? instance->motion->parentIndex : -1;
}

void SceneNode::treeSortParentObject(int mode) {
    // A lone instance has no pairs and does no work here.
    if (instanceCount() == 1)
        return;
    // A null array means the pairs were never built, or were dropped since; otherwise the cached
    // order is replayed.
    ObjectInstance** pairs = mode == 1 ? scalePairs : transformPairs;
    if (pairs != nullptr)
        replayPairs(mode);
    else
        buildPairs(mode);
}

void SceneNode::replayPairs(int mode) {
    ObjectInstance** pairs = mode == 1 ? scalePairs : transformPairs;
    int entries = mode == 1 ? scalePairEntries : transformPairEntries;
    // The e + 1 < entries test reads only whole parent-child pairs.
    for (int e = 0; e + 1 < entries; e += 2)
        applyPair(mode, pairs[e], pairs[e + 1]);
}

// The pairs in breadth-first order from every root (parent index -1), applied and
// cached for the replay. Mended: parent indexes naming no instance, or forming a
// cycle, must not be followed out of the list or forever. Such an instance is never
// reached from a root and keeps its own matrix (pinned by SceneNodeTest
// brokenParentIndexesLeaveInstancesUnparented).
void SceneNode::buildPairs(int mode) {
    const std::vector<std::pair<int, int>> order = ParentPairs::inOrder(
        instanceCount(),
        [this](int c) {
            const ObjectInstance* child = instanceAt(c);
            // This turns the 1-based parentIndex into a slot index. For example, 3 gives slot 2,
            // while -1 gives -2 and 0 gives -1, both of which ParentPairs treats as no parent.
            return child != nullptr ? parentIndexOf(child) - 1 : -1;
        },
        [this](int r) {
            const ObjectInstance* root = instanceAt(r);
            // Only a parentIndex of exactly -1 starts a walk.
            return root != nullptr && parentIndexOf(root) == -1;
        });
    // At least one element is allocated, so the pointer is non-null even when there are no pairs,
    // and later passes replay instead of rebuilding.
    ObjectInstance** pairs = new ObjectInstance*[order.empty() ? 1 : 2 * order.size()];
    int entries = 0;
    for (const std::pair<int, int>& link : order) {
        // Neither pointer is null. A null slot is neither a root nor anyone's child, so the walk
        // never reaches it.
        ObjectInstance* parent = instanceAt(link.first);
        ObjectInstance* child = instanceAt(link.second);
        // These flags are set before this pair is applied, so the pair already takes the special
        // product. deletePairs never clears them.
        if (parent->kind == ObjectInstance::KIND_CAMERA)
            cameraParentSeen = true;
        if (child->positionOnly)
            positionOnlyParentSeen = true;
        applyPair(mode, parent, child);
        pairs[entries++] = parent;
        pairs[entries++] = child;
    }
    if (mode == 1) {
        scalePairs = pairs;
        scalePairEntries = entries;
    } else {
        transformPairs = pairs;
        transformPairEntries = entries;
    }
}

void SceneNode::applyPair(int mode, ObjectInstance* parent, ObjectInstance* child) {
    if (mode == 1) {
        // The breadth-first order finishes a parent's scale before its children use it. For
        // example, a grandparent with 3 gives the parent 2 × 3 = 6, and the child then gets its
        // own scale times 6.
        child->scaleX *= parent->scaleX;
        child->scaleY *= parent->scaleY;
        child->scaleZ *= parent->scaleZ;
        return;
    }
    // While neither flag is set, every pair takes the plain product.
    if (!cameraParentSeen && !positionOnlyParentSeen)
        calculateParent(parent, child);
    else if (parent->kind == ObjectInstance::KIND_CAMERA)
        calculateParentCamera(parent, child);
    else if (child->positionOnly)
        calculateParentWithPositionOnly(parent, child);
    else
        calculateParent(parent, child);
}

void SceneNode::calculateParent(ObjectInstance* parent, ObjectInstance* child) {
    Matrix4::mul4x4MatrixParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

// Q = C * P; C = C * T(Q's translation): the parent moves the child's position only.
void SceneNode::calculateParentWithPositionOnly(ObjectInstance* parent, ObjectInstance* child) {
    float q[4][4];
    float t[4][4];
    Matrix4::mul4x4MatrixParent(child->worldMatrix, parent->worldMatrix, q);
    Matrix4::clear4x4Matrix(t);
    // Only the three translation entries of q are copied into t.
    t[3][0] = q[3][0];
    t[3][1] = q[3][1];
    t[3][2] = q[3][2];
    Matrix4::mul4x4MatrixParent(child->worldMatrix, t, child->worldMatrix);
}

// A child of a camera follows the camera's inverse (its view of the world).
void SceneNode::calculateParentCamera(ObjectInstance* parent, ObjectInstance* child) {
    float inverse[4][4];
    // The inverse is taken on a copy, so the camera's own world matrix is left unchanged.
    Matrix4::copy4x4Matrix(parent->worldMatrix, inverse);
    Matrix4::inverse4x4Matrix(inverse);
    Matrix4::mul4x4MatrixParent(child->worldMatrix, inverse, child->worldMatrix);
}

void SceneNode::addCamera(ObjectInstance* camera) {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr)
            instance->addCamera(camera);
    }
}

void SceneNode::draw3dAcc(TriangleBatch& batch) {
    // A null root means nothing was ever appended.
    if (root == nullptr)
        return;
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr && instance->visible)
            instance->draw3dAcc(batch);
    }
}

void SceneNode::increaseTime(float step, float firstFrame, float numberOfSceneFrames) {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance != nullptr)
            instance->increaseTime(step, firstFrame, numberOfSceneFrames);
    }
    time += step;
    // For example, with 100 scene frames, time 98.5 plus a step of 1 gives 99.5, which is at least
    // 99, so time becomes 0.5. Only one span is subtracted.
    if (time >= numberOfSceneFrames - 1.0f)
        time -= numberOfSceneFrames - 1.0f;
}

void SceneNode::reserveTree() {
    for (int i = 0; i < instanceCount(); i++) {
        ObjectInstance* instance = instanceAt(i);
        if (instance == nullptr || instance->kind != ObjectInstance::KIND_OBJECT)
            continue;
        instance->reserveTreeInstance(sceneNodes);
        // Each object's world matrix is replaced by the chain matrix just built for it.
        Matrix4::copy4x4Matrix(instance->chainMatrix, instance->worldMatrix);
    }
}
