#include "scene/ObjectInstance.h"

#include <unordered_set>

#include "assets/Mesh.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matrix4.h"
#include "math/Rotations.h"
#include "scene/Bone3dMatrix.h"
#include "scene/CollisionObject.h"
#include "scene/SceneNode.h"
#include "scene/InstanceRef.h"
#include "scene/PointListObject.h"
#include "scene/Motion.h"

ObjectInstance::ObjectInstance(int kind, ObjectLinkedList<SGI>* textures, ObjectLinkedList<Mesh>* meshes,
                               ObjectArrayList<SceneNode>* sceneNodes, ObjectArrayList<ObjectInstance>* siblings,
                               bool hasDefaultMotion, SceneNode* owner)
    : bones(nullptr), motions(nullptr), motion(nullptr), firstMotion(nullptr), boneChain{nullptr}, boneChainLength(0),
      boneChainNext(nullptr), boneChainLoops(false), restChainWorld(nullptr), restChainLength(0), restChainStamp(0),
      boneChainStamp(0), boneMeshStamp(0), boneUpdateBy(nullptr), boneUpdateRound(0), restVertexX(nullptr),
      restVertexY(nullptr), restVertexZ(nullptr), rawWeights(nullptr), weights(nullptr), pointLists(nullptr),
      boneMatrices(nullptr), skinBoneCount(0), skinBones(nullptr), skinMatrices(nullptr), skinWeights(nullptr),
      skinSums(nullptr), skinVertexCount(0), sightObjects(nullptr), collisionTargets(nullptr), chainBuffer(nullptr),
      chainCapacity(0), missingChainNode(false) {
    reset();
    this->kind = kind;
    this->textures = textures;
    this->meshes = meshes;
    this->sceneNodes = sceneNodes;
    this->siblings = siblings;
    this->hasDefaultMotion = hasDefaultMotion;
    this->owner = owner;
    if (kind == KIND_OBJECT) {
        motions = new ObjectLinkedList<Motion>();
        // the bone list is made by the first addBone: most objects have no bones
        if (hasDefaultMotion) {
            Motion* still = new Motion(Motion::ITEM_CHANNEL_COUNT);
            for (int channel = 0; channel < Motion::ITEM_CHANNEL_COUNT; channel++)
                still->empty(channel, channel >= Motion::CHANNEL_SCALE_X ? 1.0f : 0.0f);
            addMotion3d(still, String("default"));
        }
    } else if (kind == KIND_LIGHT) {
        visible = true;
    } else if (kind == KIND_BONE) {
        motions = new ObjectLinkedList<Motion>();
    }
}

ObjectInstance::~ObjectInstance() {
    clear();
}

void ObjectInstance::reset() {
    clear();
    Matrix4::clear4x4Matrix(chainZ);
    Matrix4::clear4x4Matrix(chainY);
    Matrix4::clear4x4Matrix(chainX);
    Matrix4::clear4x4Matrix(chainPivot);
    Matrix4::clear4x4Matrix(chainPosition);
    Matrix4::clear4x4Matrix(chainMatrix);
    Matrix4::clear4x4Matrix(viewMatrix);
    Matrix4::clear4x4Matrix(worldMatrix);
    Matrix4::clear4x4Matrix(pivotRotation);
    Matrix4::clear4x4Matrix(rotationZ);
    Matrix4::clear4x4Matrix(rotationY);
    Matrix4::clear4x4Matrix(rotationX);
    Matrix4::clear4x4Matrix(pivotMatrix);
    Matrix4::clear4x4Matrix(positionMatrix);
    Matrix4::clear4x4Matrix(inverseRest);
    camera = nullptr;
    nullObject = true;
    pivotRotationPending = true;
    heading = pitch = bank = 0.0f;
    positionX = positionY = positionZ = 0.0f;
    scaleX = scaleY = scaleZ = 1.0f;
    ownScaleX = ownScaleY = ownScaleZ = 1.0f;
    baseX = baseY = baseZ = 0.0f;
    baseHeading = basePitch = baseBank = 0.0f;
    hasDefaultMotion = false;
    textures = nullptr;
    name = String();
    positionOnly = false;
    transparent = false;
    kind = 0;
    mesh = nullptr;
    visible = true;
    sceneNodes = nullptr;
    siblings = nullptr;
    boneMesh = nullptr;
    restX = restY = restZ = 0.0f;
    restHeading = restPitch = restBank = 0.0f;
    restLength = 0.0f;
    falloffType = 0;
    boneOwner = nullptr;
    boneBase[0] = boneBase[1] = boneBase[2] = 0.0f;
    boneTip[0] = boneTip[1] = boneTip[2] = 0.0f;
    meshes = nullptr;
    boneUpdateRounds = 0;
    owner = nullptr;
    sightObjects = new ObjectArrayList<CollisionObject>();
    collisionTargets = nullptr; // made when a record names it
}

void ObjectInstance::clear() {
    // A light or camera owns its single motion directly; objects and bones own theirs
    // through the list, which the current motion always belongs to.
    if (motions == nullptr)
        delete motion;
    delete motions;
    motions = nullptr;
    motion = nullptr;
    firstMotion = nullptr;
    delete bones;
    bones = nullptr;
    deleteBoneData();
    delete sightObjects;
    delete collisionTargets;
    sightObjects = collisionTargets = nullptr;
    delete[] chainBuffer;
    chainBuffer = nullptr;
    chainCapacity = 0;
}

void ObjectInstance::lwoLoad(Mesh* mesh) {
    this->mesh = mesh;
    nullObject = false;
}

void ObjectInstance::setNullObject() {
    nullObject = true;
}

void ObjectInstance::setNullObject(String name) {
    nullObject = true;
    this->name = name;
}

// ---------------------------------------------------------------------------
// Motions

Motion* ObjectInstance::addMotion3d(Motion* motion, String name) {
    if (motion == nullptr)
        return nullptr;
    if (motions == nullptr) {
        setMotion(motion);
        return motion;
    }
    for (int i = 0; i < motions->getSize(); i++) {
        if (motions->getObject(i) == motion)
            return motion; // already owned here
    }
    // Mended: a second motion under a name already present used to be dropped
    // without an owner. It is deleted here; the caller gets null back.
    // Pinned by ObjectInstanceTest motionUnderAnExistingNameIsDeletedNotOrphaned.
    if (motions->getObject(name) != nullptr) {
        delete motion;
        return nullptr;
    }
    motions->addLast(motion, name);
    if (motions->getSize() == 1) {
        this->motion = motion;
        firstMotion = motion;
    } else if (firstMotion != nullptr) {
        motion->parentIndex = firstMotion->parentIndex;
        motion->parentName = firstMotion->parentName;
        motion->parentByName = firstMotion->parentByName;
    }
    return motion;
}

void ObjectInstance::setMotion(Motion* motion) {
    if (motion == nullptr || motion == this->motion)
        return;
    if (motions != nullptr) {
        Motion* kept = addMotion3d(motion, String("motion") + String(motions->getSize()));
        if (kept != nullptr)
            this->motion = kept;
        return;
    }
    delete this->motion;
    this->motion = motion;
    firstMotion = motion;
}

Motion* ObjectInstance::getMotion3d(String name) {
    return motions != nullptr ? motions->getObject(name) : nullptr;
}

void ObjectInstance::setMotion3d(String name) {
    Motion* found = getMotion3d(name);
    if (found == nullptr)
        return;
    motion = found;
    motion->forceResetTime();
}

// Mended: lights and cameras have no motion list, only their one motion; restarting
// a scene used to walk the missing list. Their motion is restarted directly.
// Pinned by ObjectInstanceTest restartOfLightAndCameraRestartsTheirOneMotion.
void ObjectInstance::resetAllMotion3d() {
    if (motions == nullptr) {
        if (motion != nullptr)
            motion->forceResetTime();
        return;
    }
    for (int i = 0; i < motions->getSize(); i++)
        motions->getObject(i)->forceResetTime();
}

void ObjectInstance::increaseTime(float step, float firstFrame, float numberOfSceneFrames) {
    if (motion != nullptr)
        motion->behaviorHandler(step, firstFrame, numberOfSceneFrames);
}

// ---------------------------------------------------------------------------
// Motion evaluation and the local matrix

// Channel values plus the base offsets into angles and position; objects and bones
// also take their scale channels, lights and cameras keep unit scale.
void ObjectInstance::evaluateMotion(bool withScale) {
    Motion* m = motion;
    positionX = m->getChannelValue(Motion::CHANNEL_X) + baseX;
    positionY = m->getChannelValue(Motion::CHANNEL_Y) + baseY;
    positionZ = m->getChannelValue(Motion::CHANNEL_Z) + baseZ;
    heading = m->getChannelValue(Motion::CHANNEL_HEADING) + baseHeading;
    pitch = m->getChannelValue(Motion::CHANNEL_PITCH) + basePitch;
    bank = m->getChannelValue(Motion::CHANNEL_BANK) + baseBank;
    if (!withScale)
        return;
    if (kind == KIND_OBJECT || kind == KIND_BONE) {
        ownScaleX = m->getChannelValue(Motion::CHANNEL_SCALE_X);
        ownScaleY = m->getChannelValue(Motion::CHANNEL_SCALE_Y);
        ownScaleZ = m->getChannelValue(Motion::CHANNEL_SCALE_Z);
    } else {
        ownScaleX = ownScaleY = ownScaleZ = 1.0f;
    }
    scaleX = ownScaleX;
    scaleY = ownScaleY;
    scaleZ = ownScaleZ;
}

// Pivot rotation = Z * X * Y of the motion's pivot angles (bank, then pitch, then heading).
void ObjectInstance::buildPivotRotation(float outZ[4][4], float outY[4][4], float outX[4][4], float out[4][4]) {
    Rotations::makeSceneNodeMatrix(motion->pivotHeading, motion->pivotPitch, motion->pivotBank, outZ, outY, outX);
    float zx[4][4];
    Matrix4::mul4x4Matrix(outZ, outX, zx);
    Matrix4::mul4x4Matrix(zx, outY, out);
}

void ObjectInstance::startMotion() {
    if (motion == nullptr)
        return;
    evaluateMotion(true);
    // Built once, from the motion current at the first evaluation.
    if (pivotRotationPending) {
        float z[4][4], y[4][4], x[4][4];
        buildPivotRotation(z, y, x, pivotRotation);
        pivotRotationPending = false;
    }
    Rotations::makeSceneNodeMatrix(heading, pitch, bank, motion->pivotX, motion->pivotY, motion->pivotZ, positionX,
                                   positionY, positionZ, rotationZ, rotationY, rotationX, pivotMatrix, positionMatrix);
}

// The parents' accumulated scale along one axis: scale / own scale.
static float parentScaleFactor(float scale, float ownScale) {
    // Mended: an own scale keyed to 0 made this 0/0 = NaN, which spread into the
    // matrices of the object, its children and its bones. It gives 0 now.
    // Pinned by ObjectInstanceTest scaleKeyedToZeroGivesFiniteMatrices.
    if (ownScale == 0.0f)
        return 0.0f;
    return scale / ownScale;
}

void ObjectInstance::composeWorldMatrix() {
    // scale about the pivot: the pivot offset is scaled with the vertices
    pivotMatrix[3][0] *= scaleX;
    pivotMatrix[3][1] *= scaleY;
    pivotMatrix[3][2] *= scaleZ;
    // the position is an offset in the parent's space, so only the parents' scale applies
    positionMatrix[3][0] *= parentScaleFactor(scaleX, ownScaleX);
    positionMatrix[3][1] *= parentScaleFactor(scaleY, ownScaleY);
    positionMatrix[3][2] *= parentScaleFactor(scaleZ, ownScaleZ);
    Matrix4::mul4x4MatrixParent(pivotMatrix, pivotRotation, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationZ, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationX, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationY, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, positionMatrix, worldMatrix);
}

void ObjectInstance::addCamera(ObjectInstance* camera) {
    this->camera = camera;
    ObjectInstance* viewer = camera;
    if (viewer == nullptr)
        return;
    // the scale is applied first, in instance space
    float scaled[4][4];
    const float scale[3] = {scaleX, scaleY, scaleZ};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            scaled[r][c] = r < 3 ? worldMatrix[r][c] * scale[r] : worldMatrix[r][c];
    Matrix4::mul4x4MatrixParent(scaled, viewer->viewMatrix, viewMatrix);
}

// ---------------------------------------------------------------------------
// Cross-node chains

// The root of the node named by this instance's scene parent index: null at the top
// (index -1, no motion, node without root); missingNode is set when the index names
// no node of the list.
ObjectInstance* ObjectInstance::sceneParentRoot(ObjectArrayList<SceneNode>* nodes, bool* missingNode) {
    *missingNode = false;
    if (motion == nullptr || motion->sceneParentIndex == -1)
        return nullptr;
    SceneNode* node = nodes != nullptr ? nodes->getObject(motion->sceneParentIndex - 1) : nullptr;
    if (node == nullptr) {
        *missingNode = true;
        return nullptr;
    }
    return node->root;
}

bool ObjectInstance::growChainBuffer(int needed) {
    if (needed <= chainCapacity)
        return true;
    int capacity = chainCapacity > 0 ? chainCapacity * 2 : 8;
    while (capacity < needed)
        capacity *= 2;
    ObjectInstance** grown = new ObjectInstance*[capacity];
    for (int i = 0; i < chainCapacity; i++)
        grown[i] = chainBuffer[i];
    delete[] chainBuffer;
    chainBuffer = grown;
    chainCapacity = capacity;
    return true;
}

bool ObjectInstance::chainContains(ObjectInstance* element, int count) {
    for (int i = 0; i < count; i++) {
        if (chainBuffer[i] == element)
            return true;
    }
    return false;
}

// Fills chainBuffer with this instance and the node roots above it, nearest first.
// Returns the element count, or -1 when an index names no node.
// Mended: a chain of scene parents that loops back (a hostile file) used to be
// walked forever; the walk now ends at the first root already in the chain.
// The buffer only grows, so a steady chain allocates nothing per frame.
// Pinned by ObjectInstanceTest chainsStopAtMissingNodesAndCycles.
// A short chain is searched for the loop test; a long one (a camera below tens
// of thousands of nulls) keeps its elements in a hash set, so that the walk
// stays linear in the depth instead of quadratic.
int ObjectInstance::collectSceneChain(ObjectArrayList<SceneNode>* nodes) {
    const int kSearchedUpTo = 32;
    std::unordered_set<ObjectInstance*> seen;
    growChainBuffer(1);
    chainBuffer[0] = this;
    int count = 1;
    for (;;) {
        bool missingNode = false;
        ObjectInstance* parent = chainBuffer[count - 1]->sceneParentRoot(nodes, &missingNode);
        if (missingNode)
            return -1;
        if (parent == nullptr)
            return count;
        if (count < kSearchedUpTo) {
            if (chainContains(parent, count))
                return count;
        } else {
            if (seen.empty())
                seen.insert(chainBuffer, chainBuffer + count);
            if (!seen.insert(parent).second)
                return count;
        }
        growChainBuffer(count + 1);
        chainBuffer[count++] = parent;
    }
}

void ObjectInstance::reserveTreeInstance(ObjectArrayList<SceneNode>* nodes) {
    Matrix4::clear4x4Matrix(chainMatrix);
    int count = collectSceneChain(nodes);
    if (count < 0)
        return; // chainMatrix stays the identity
    for (int k = 0; k < count; k++) {
        ObjectInstance* element = chainBuffer[k];
        Matrix4::clear4x4Matrix(element->chainMatrix);
        element->startMotionForInstance();
        element->composeChainMatrix();
    }
    for (int k = count - 2; k >= 0; k--)
        chainBuffer[k]->calculateParentInstance(chainBuffer[k + 1]);
}

// The camera's view transform: every element contributes its inverse pieces, and the
// inverses combine in reverse order (top ancestor's inverse applied first).
void ObjectInstance::reserveTreeCamera(ObjectArrayList<SceneNode>* nodes) {
    int count = collectSceneChain(nodes);
    if (count < 0)
        return; // viewMatrix unchanged
    for (int k = 0; k < count; k++) {
        ObjectInstance* element = chainBuffer[k];
        Matrix4::clear4x4Matrix(element->chainMatrix);
        element->startMotionForCamera();
        element->composeCameraChainMatrix();
    }
    for (int k = count - 2; k >= 0; k--)
        chainBuffer[k]->calculateParentCamera(chainBuffer[k + 1]);
    Matrix4::copy4x4Matrix(chainMatrix, viewMatrix);
}

void ObjectInstance::setCameraPosition(ObjectArrayList<SceneNode>* nodes) {
    reserveTreeCamera(nodes);
}

void ObjectInstance::setLightPosition(ObjectInstance* camera) {
    if (camera == nullptr)
        return;
    Matrix4::mul4x4Matrix(worldMatrix, camera->viewMatrix, viewMatrix);
}

bool ObjectInstance::setVisiblyParentCameraLight(ObjectInstance* camera, ObjectArrayList<SceneNode>* nodes) {
    if (camera == nullptr)
        return false;
    // Mended: a looping chain of scene parents never ended. At most one step per node.
    int steps = nodes != nullptr ? nodes->getSize() : 0;
    ObjectInstance* element = this;
    for (int step = 0; element != nullptr; step++) {
        if (element == camera) {
            visible = true;
            return true;
        }
        if (step >= steps)
            return false;
        bool missingNode = false;
        element = element->sceneParentRoot(nodes, &missingNode);
        if (missingNode)
            return false;
    }
    return false;
}

float ObjectInstance::getCalculatedPositionX() {
    return worldMatrix[3][0];
}
float ObjectInstance::getCalculatedPositionY() {
    return worldMatrix[3][1];
}
float ObjectInstance::getCalculatedPositionZ() {
    return worldMatrix[3][2];
}
float ObjectInstance::getCalculatedPositionXPreCalc() {
    return chainMatrix[3][0];
}
float ObjectInstance::getCalculatedPositionYPreCalc() {
    return chainMatrix[3][1];
}
float ObjectInstance::getCalculatedPositionZPreCalc() {
    return chainMatrix[3][2];
}

void ObjectInstance::startMotionForInstance() {
    if (motion == nullptr)
        return;
    evaluateMotion(false);
    // The chain products use no pivot rotation, but the flag is shared: a chain
    // evaluated before the node pass (never so in a frame) leaves the node set's
    // pivot rotation at the identity.
    pivotRotationPending = false;
    Rotations::makeSceneNodeMatrix(heading, pitch, bank, motion->pivotX, motion->pivotY, motion->pivotZ, positionX,
                                   positionY, positionZ, chainZ, chainY, chainX, chainPivot, chainPosition);
}

void ObjectInstance::startMotionForCamera() {
    if (motion == nullptr)
        return;
    evaluateMotion(false);
    Rotations::makeCameraMatrix(heading, pitch, bank, positionX, positionY, positionZ, chainZ, chainY, chainX,
                                chainPosition, chainPivot);
}

void ObjectInstance::composeChainMatrix() {
    Matrix4::mul4x4MatrixParent(chainPivot, chainZ, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainX, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainY, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainPosition, chainMatrix);
}

void ObjectInstance::composeCameraChainMatrix() {
    Matrix4::mul4x4MatrixParent(chainPosition, chainY, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainX, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainZ, chainMatrix);
    Matrix4::mul4x4MatrixParent(chainMatrix, chainPivot, chainMatrix);
}

void ObjectInstance::calculateParentInstance(ObjectInstance* parent) {
    Matrix4::mul4x4MatrixParent(chainMatrix, parent->chainMatrix, chainMatrix);
}

void ObjectInstance::calculateParentCamera(ObjectInstance* parent) {
    Matrix4::mul4x4MatrixParent(parent->chainMatrix, chainMatrix, chainMatrix);
}

void ObjectInstance::draw3dAcc(TriangleBatch& batch) {
    if (mesh != nullptr && mesh->getFormat() == Mesh::FORMAT_RENDER)
        draw(batch);
}
