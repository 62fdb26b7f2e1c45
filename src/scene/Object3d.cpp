/*
 * A scene node that holds a list of engine instances (objects built from mesh files, and lights,
 * bones and cameras handed in) and links them into parent trees. Meshes are looked up by name in
 * the shared registry, and only a successful scan adds a new one. After loading, correctParentName
 * turns parent references into 1-based positions and computes the bone rest poses, and createBones
 * builds the skinning data. Each frame, increaseTime advances the motions,
 * startSplineOrLinearHandler evaluates them and passes scale down the trees, and
 * treeSortParentObject with any other mode combines the world matrices. Parent pairs are found
 * once and replayed until the instances or parents change, and a node can freeze when it is far
 * from the camera.
 */
#include "scene/Object3d.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/LwoLoader.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matris.h"
#include "scene/EngineObject3d.h"
#include "scene/ExludeLight.h"
#include "scene/ParentTable.h"
#include "scene/SplineOrLinearHandler.h"

// The destructor deletes only the instance list, the exclusion list and the work arrays; the
// texture, mesh and node registries passed in are left alone.
Object3d::Object3d(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2,
                   ObjectLinkedList<LwoLoader>* meshes, ObjectArrayList<Object3d>* sceneNodes)
    : time(0.0f), root(nullptr), textures(textures), textures2(textures2),
      instances(new ObjectArrayList<EngineObject3d>()), sceneNodes(sceneNodes),
      excludeLights(new ObjectLinkedList<ExludeLight>()), treeQueue(nullptr), treeLevel(nullptr), meshes(meshes),
      animSpeed(1.0f), transformPairs(nullptr), transformPairEntries(0), scalePairs(nullptr), scalePairEntries(0),
      cameraParentSeen(false), positionOnlyParentSeen(false), updateOneTimeDistance(0.0f),
      updateOneTime(UPDATE_ALWAYS) {
    // Slots 0 and 1 serve calculateParentWithPositionOnly and slot 2 serves calculateParentCamera,
    // so those functions need no per-pair allocation.
    for (int i = 0; i < 3; i++)
        Matris::clear4x4Matris(scratch[i]);
}

Object3d::~Object3d() {
    deletePairs();
    deleteTreeArrays();
    delete excludeLights;
    delete instances;
}

// ---------------------------------------------------------------------------
// Building

// The part of path after its last "/" and before its last "."; empty when either is missing.
static String instanceNameOf(const String& path) {
    const char* text = path.getBuffer();
    const char* slash = text != nullptr ? std::strrchr(text, '/') : nullptr;
    // The dot is searched only after the last slash, so "data/object/ship.lwo" gives "ship", while
    // "obj.v2/ship" and "ship.lwo" (no slash) both give an empty name.
    const char* dot = slash != nullptr ? std::strrchr(slash + 1, '.') : nullptr;
    String name("");
    if (dot != nullptr)
        name.setString(slash + 1, static_cast<int>(dot - (slash + 1)));
    return name;
}

EngineObject3d* Object3d::addLwoObject(String path, bool nullObject, String groupName, Object3d* owner) {
    EngineObject3d* instance = new EngineObject3d(EngineObject3d::KIND_OBJECT, textures, meshes, sceneNodes, instances,
                                                  false, owner != nullptr ? owner : this);
    String name = instanceNameOf(path);
    // A null object loads no mesh and is appended as it is; setNullObject is called only when no
    // mesh could be found or scanned.
    if (!nullObject) {
        // meshes are shared by name; without a registry nobody could own a new mesh
        LwoLoader* mesh = meshes != nullptr ? meshes->getObject(name) : nullptr;
        if (mesh == nullptr && meshes != nullptr) {
            mesh = new LwoLoader(textures, textures2);
            // A scan result of 1 registers the mesh under its own baseName; any other result
            // deletes it and leaves the instance a null object.
            if (mesh->scanLwoFile(path) == 1) {
                meshes->addLast(mesh, mesh->baseName);
            } else {
                delete mesh;
                mesh = nullptr;
            }
        }
        if (mesh != nullptr) {
            instance->lwoLoad(mesh);
        } else {
            instance->setNullObject();
        }
    }
    return appendInstance(instance, name, groupName);
}

EngineObject3d* Object3d::addLightObject(String name, String groupName, EngineObject3d* instance) {
    // A null instance appends nothing and returns null; otherwise the list takes ownership. Bones
    // and cameras take this same path.
    if (instance == nullptr)
        return nullptr;
    instance->setNullObject();
    return appendInstance(instance, name, groupName);
}

EngineObject3d* Object3d::addBoneObject(String name, String groupName, EngineObject3d* instance) {
    return addLightObject(name, groupName, instance);
}

EngineObject3d* Object3d::addCameraObject(String name, String groupName, EngineObject3d* instance) {
    return addLightObject(name, groupName, instance);
}

// Names the instance, appends it (the list owns it from here) and invalidates the tree.
EngineObject3d* Object3d::appendInstance(EngineObject3d* instance, String name, String groupName) {
    instance->name = name;
    // An empty group name becomes the instance name plus "Group": "ship" gives "shipGroup".
    instance->groupName = groupName.getLength() > 0 ? groupName : name + "Group";
    if (instance->owner == nullptr)
        instance->owner = this;
    // The node's current speed is copied here, so instances added after setAnimSpeed still get it.
    instance->speed = animSpeed;
    instances->addLast(instance, name);
    // The first appended instance becomes the drawing root unless setRoot later replaces it.
    if (root == nullptr)
        root = instance;
    // This drops any cached pairs, so the next tree sort rebuilds them for the new count.
    resizeTree();
    return instance;
}

void Object3d::addExludeLight(int first, int second) {
    // Each key is the count before the add, so the entries are named "0", "1", "2", and so on.
    excludeLights->addLast(new ExludeLight(first, second), String(excludeLights->getSize()));
}

void Object3d::setRoot(EngineObject3d* instance) {
    root = instance;
}

int Object3d::instanceCount() {
    return instances->getSize();
}

EngineObject3d* Object3d::instanceAt(int index) {
    return instances->getObject(index);
}

EngineObject3d* Object3d::getObject3dChildByName(String name) {
    // This is a linear scan in instance order, so when names repeat the first match wins.
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr && instance->name == name)
            return instance;
    }
    return nullptr;
}

void Object3d::setTransparent(String name, bool flag) {
    EngineObject3d* instance = getObject3dChildByName(name);
    if (instance != nullptr)
        instance->transparent = flag;
}

void Object3d::setAnimSpeed(float speed) {
    animSpeed = speed;
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr)
            instance->speed = speed;
    }
}

// The work arrays are made by buildPairs for the count it finds: a node that gets
// an instance per scene line does not allocate them once per line.
void Object3d::resizeTree() {
    deleteTreeArrays();
    deletePairs();
}

void Object3d::deletePairs() {
    delete[] transformPairs;
    delete[] scalePairs;
    transformPairs = nullptr;
    scalePairs = nullptr;
    transformPairEntries = 0;
    scalePairEntries = 0;
}

void Object3d::deleteTreeArrays() {
    delete[] treeQueue;
    delete[] treeLevel;
    treeQueue = nullptr;
    treeLevel = nullptr;
}

// ---------------------------------------------------------------------------
// Parents and bones

void Object3d::correctParentName() {
    const ParentTable table(instances);
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        SplineOrLinearHandler* motion = instance != nullptr ? instance->motion : nullptr;
        if (motion == nullptr)
            continue;
        if (motion->parentByName) {
            const int position = table.position(motion->parentName);
            // A name that is not found (position 0 or less) leaves the earlier parentIndex
            // unchanged.
            if (position > 0)
                motion->parentIndex = position;
        } else if (motion->parentIndex != -1) {
            // Numbered parents are always overwritten with whatever the table finds for the owner,
            // kind and number.
            motion->parentIndex = table.find(motion->boneOwnerNumber, motion->parentKind, motion->parentNumber);
        }
    }
    // Rest positions are computed only after the first loop has resolved every parent index, so
    // each bone sees its final parents.
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance == nullptr || instance->kind != EngineObject3d::KIND_BONE)
            continue;
        instance->siblings = instances;
        instance->preCalcBoneRestPostion();
    }
    deletePairs(); // parents changed: rebuild the tree
}

void Object3d::createBones() {
    // Every object gets its skin info before any bone builds its tree list.
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr && instance->kind == EngineObject3d::KIND_OBJECT)
            instance->createBoneSkinInfo();
    }
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr && instance->kind == EngineObject3d::KIND_BONE)
            instance->makeReserveTreeListBone();
    }
}

void Object3d::setMotion3d(String name, float t) {
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr)
            instance->setMotion3d(name, t);
    }
    // Parent links are read from the motions, so they are resolved again after each instance
    // switches motion.
    correctParentName();
}

void Object3d::forceResetTimeForSplineOrLinearHandler(float t) {
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr && instance->motion != nullptr)
            instance->resetAllMotion3d(t);
    }
    // The node time is set to t as given, with no wrap.
    time = t;
}

// ---------------------------------------------------------------------------
// Per frame

bool Object3d::isFrozen() const {
    return updateOneTime == UPDATE_FROZEN;
}

void Object3d::startSplineOrLinearHandler() {
    if (!isFrozen()) {
        for (int i = 0; i < instanceCount(); i++) {
            EngineObject3d* instance = instanceAt(i);
            if (instance != nullptr)
                instance->startSplineOrLinearHandler();
        }
    }
    // This runs even when the node is frozen, but treeSortParentObject returns early in that case.
    treeSortParentObject(1);
}

void Object3d::mulTheMatrisTogether() {
    if (isFrozen())
        return;
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr)
            instance->mulTheMatrisTogetherForObjectAndBones();
    }
}

static int parentIndexOf(const EngineObject3d* instance) {
    return instance->motion != nullptr ? instance->motion->parentIndex : -1;
}

void Object3d::treeSortParentObject(int mode) {
    // A single instance has no pairs. With zero instances, buildPairs stores an empty list, and
    // later calls then replay nothing.
    if (instanceCount() == 1 || isFrozen())
        return;
    EngineObject3d** pairs = mode == 1 ? scalePairs : transformPairs;
    if (pairs != nullptr)
        replayPairs(mode);
    else
        buildPairs(mode);
}

void Object3d::replayPairs(int mode) {
    EngineObject3d** pairs = mode == 1 ? scalePairs : transformPairs;
    int entries = mode == 1 ? scalePairEntries : transformPairEntries;
    // Pairs come in build order, with a parent's own pair before its children's, so a grandchild
    // combines with an already updated parent. The e + 1 bound ignores an odd tail.
    for (int e = 0; e + 1 < entries; e += 2)
        applyPair(mode, pairs[e], pairs[e + 1]);
}

// Breadth-first from every root (parent index -1), in instance order: each child is
// applied right after its parent's level, and the pair is cached for the replay.
// Mended: parent indexes naming no instance, or forming a cycle, must not be followed
// out of the list or forever. Such an instance is never reached from a root and keeps
// its own matrix (pinned by Object3dTest brokenParentIndexesLeaveInstancesUnparented).
// Each instance has one parent,
// so it joins at most one level: a level holds at most count entries and the pair list
// at most 2 * (count - 1). The children of each instance are gathered first, in
// instance order, so the walk is linear in the instance count (a node made of a
// scene line per instance may hold hundreds of thousands).
void Object3d::buildPairs(int mode) {
    int count = instanceCount();
    // The arrays are sized count + 1 and made only when missing; resizeTree frees them whenever
    // the count changes.
    if (treeQueue == nullptr || treeLevel == nullptr) {
        deleteTreeArrays();
        treeQueue = new int[count + 1];
        treeLevel = new int[count + 1];
    }
    // firstChild[p], nextSibling[c]: the children of p in instance order (-1 ends a list)
    std::vector<int> firstChild(static_cast<size_t>(count), -1);
    std::vector<int> nextSibling(static_cast<size_t>(count), -1);
    // Walking backwards and pushing to the front keeps the children ascending: if p has children 2
    // and 5, c=5 sets firstChild 5, then c=2 links 2 to 5, giving the list 2, 5.
    for (int c = count - 1; c >= 0; c--) {
        EngineObject3d* child = instanceAt(c);
        // The parent index is 1-based, so -1 (none), 0 and anything past count all give no parent
        // slot here.
        const int p = child != nullptr ? parentIndexOf(child) - 1 : -1;
        if (p < 0 || p >= count)
            continue;
        nextSibling[static_cast<size_t>(c)] = firstChild[static_cast<size_t>(p)];
        firstChild[static_cast<size_t>(p)] = c;
    }
    // At least one slot is allocated, so an empty node still gets a valid array.
    int capacity = count > 0 ? 2 * count : 1;
    EngineObject3d** pairs = new EngineObject3d*[capacity];
    int entries = 0;
    for (int r = 0; r < count; r++) {
        EngineObject3d* treeRoot = instanceAt(r);
        // Only an exact -1 makes a root, so an instance with index 0 or an out-of-range index is
        // neither a root nor a child.
        if (treeRoot == nullptr || parentIndexOf(treeRoot) != -1)
            continue;
        int levelCount = 1;
        treeLevel[0] = r;
        while (levelCount > 0) {
            int nextCount = 0;
            for (int l = 0; l < levelCount; l++) {
                int p = treeLevel[l];
                EngineObject3d* parent = instanceAt(p);
                for (int c = firstChild[static_cast<size_t>(p)]; c != -1; c = nextSibling[static_cast<size_t>(c)]) {
                    EngineObject3d* child = instanceAt(c);
                    if (nextCount >= count || entries + 2 > capacity)
                        continue; // unreachable, see above
                    // These flags are only ever set, never cleared, and they are set before this
                    // pair is applied. From then on, applyPair checks the kind of every pair, in
                    // replays too.
                    if (parent->kind == EngineObject3d::KIND_CAMERA)
                        cameraParentSeen = true;
                    if (child->positionOnly)
                        positionOnlyParentSeen = true;
                    // Building applies each pair as it is found, so the first frame needs no
                    // separate replay.
                    applyPair(mode, parent, child);
                    pairs[entries++] = parent;
                    pairs[entries++] = child;
                    treeQueue[nextCount++] = c;
                }
            }
            // treeQueue collects the next level and is copied back, so both arrays stay within
            // count entries.
            for (int l = 0; l < nextCount; l++)
                treeLevel[l] = treeQueue[l];
            levelCount = nextCount;
        }
    }
    if (mode == 1) {
        scalePairs = pairs;
        scalePairEntries = entries;
    } else {
        transformPairs = pairs;
        transformPairEntries = entries;
    }
    // The work arrays are kept until both the scale and transform lists are cached.
    if (scalePairs != nullptr && transformPairs != nullptr)
        deleteTreeArrays();
}

void Object3d::applyPair(int mode, EngineObject3d* parent, EngineObject3d* child) {
    if (mode == 1) {
        // Scale is multiplied down the tree: a parent at 2 and a child at 1.5 give the child 3.
        child->scaleX *= parent->scaleX;
        child->scaleY *= parent->scaleY;
        child->scaleZ *= parent->scaleZ;
        return;
    }
    // While neither flag is set, every pair takes the plain matrix product without checking kinds.
    if (!cameraParentSeen && !positionOnlyParentSeen)
        calculateParent(parent, child);
    else if (parent->kind == EngineObject3d::KIND_CAMERA)
        calculateParentCamera(parent, child);
    else if (child->positionOnly)
        calculateParentWithPositionOnly(parent, child);
    else
        calculateParent(parent, child);
}

void Object3d::calculateParent(EngineObject3d* parent, EngineObject3d* child) {
    Matris::mul4x4MatrisParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

// Q = C * P; C = C * T(Q's translation): the parent moves the child's position only.
void Object3d::calculateParentWithPositionOnly(EngineObject3d* parent, EngineObject3d* child) {
    float(*q)[4] = scratch[0];
    float(*t)[4] = scratch[1];
    Matris::mul4x4MatrisParent(child->worldMatrix, parent->worldMatrix, q);
    Matris::clear4x4Matris(t);
    // Only row 3 (the translation) of Q is carried over, so the parent's rotation and scale never
    // reach the child.
    t[3][0] = q[3][0];
    t[3][1] = q[3][1];
    t[3][2] = q[3][2];
    Matris::mul4x4MatrisParent(child->worldMatrix, t, child->worldMatrix);
}

// A child of a camera follows the camera's inverse (its view of the world).
void Object3d::calculateParentCamera(EngineObject3d* parent, EngineObject3d* child) {
    float(*inverse)[4] = scratch[2];
    // The inverse is taken on a scratch copy, so the parent's own world matrix stays intact for
    // its other children.
    Matris::copy4x4Matris(parent->worldMatrix, inverse);
    Matris::inverse4x4Matris(inverse);
    Matris::mul4x4MatrisParentCamera(child->worldMatrix, inverse, child->worldMatrix);
}

void Object3d::addCamera(EngineObject3d* camera) {
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr)
            instance->addCamera(camera);
    }
}

void Object3d::draw3dAcc(TriangleBatch& batch) {
    // With no root, nothing is drawn even if instances exist. Invisible instances are always
    // skipped.
    if (root == nullptr)
        return;
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr && instance->visible)
            instance->draw3dAcc(batch);
    }
}

void Object3d::setUpdateOneTime(float distance) {
    updateOneTimeDistance = distance;
    // The node updates for one more frame; the next checkUpdateOneTime freezes it unless the
    // camera is close.
    updateOneTime = UPDATE_THIS_FRAME;
}

// A node far from the camera freezes from the next frame on and wakes up when the
// camera comes closer than updateOneTimeDistance to its root.
void Object3d::checkUpdateOneTime(float cx, float cy, float cz) {
    if (updateOneTime == UPDATE_ALWAYS)
        return;
    // Example with distance 100: a camera 50 from the root sets the state back to updating for the
    // next frame, while a camera 150 away leaves it frozen.
    if (updateOneTime == UPDATE_THIS_FRAME)
        updateOneTime = UPDATE_FROZEN;
    // Without a root, a frozen node never wakes up.
    if (root == nullptr)
        return;
    float dx = cx - root->getCalculatedPositionX();
    float dy = cy - root->getCalculatedPositionY();
    float dz = cz - root->getCalculatedPositionZ();
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < updateOneTimeDistance)
        updateOneTime = UPDATE_THIS_FRAME;
}

void Object3d::increaseTime(float step, float firstFrame, float numberOfSceneFrames) {
    if (isFrozen())
        return;
    // The node's speed scales the step before the instances see it, and node time moves by the
    // same scaled step.
    float scaledStep = step * animSpeed;
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        if (instance != nullptr)
            instance->increaseTime(scaledStep, firstFrame, numberOfSceneFrames);
    }
    time += scaledStep;
    // With 100 scene frames, 98.5 + 1 = 99.5 wraps to 0.5. Only one period is subtracted, so a
    // larger step leaves the time past the end.
    if (time >= numberOfSceneFrames - 1.0f)
        time -= numberOfSceneFrames - 1.0f;
}

void Object3d::reserveTree() {
    for (int i = 0; i < instanceCount(); i++) {
        EngineObject3d* instance = instanceAt(i);
        // Only objects reserve tree children; then each one's world matrix is reset to its chain
        // matrix.
        if (instance == nullptr || instance->kind != EngineObject3d::KIND_OBJECT)
            continue;
        instance->reserveTreeObject3dChild(sceneNodes);
        Matris::copy4x4Matris(instance->chainMatrix, instance->worldMatrix);
    }
}
