// One scene item: its motions, its local, world and view transforms, and the
// chains of scene parents that cross nodes.

#include "scene/ObjectInstance.h"

#include <unordered_set>

#include "assets/Mesh.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matrix4.h"
#include "math/Rotations.h"
#include "scene/Motion.h"
#include "scene/SceneNode.h"

namespace {

const float kIdentity[4][4] = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

} // namespace

// The pieces of one chain element, the identity until a motion fills them.
struct ObjectInstance::ChainPieces {
    float z[4][4], y[4][4], x[4][4]; // bank, heading, pitch
    float pivot[4][4], position[4][4];
    ChainPieces() {
        Matrix4::clear4x4Matrix(z);
        Matrix4::clear4x4Matrix(y);
        Matrix4::clear4x4Matrix(x);
        Matrix4::clear4x4Matrix(pivot);
        Matrix4::clear4x4Matrix(position);
    }
};

ObjectInstance::ObjectInstance(int kind, ObjectArrayList<SceneNode>* sceneNodes,
                               ObjectArrayList<ObjectInstance>* siblings, bool hasDefaultMotion, SceneNode* owner)
    : motion(nullptr), chainCapacity(0) {
    reset();
    this->kind = kind;
    this->sceneNodes = sceneNodes;
    this->siblings = siblings;
    this->owner = owner;
    if (kind == KIND_BONE)
        boneState.reset(new BoneState());
    // an object's motion list is made by its first motion: most null objects have none
    if (kind == KIND_OBJECT && hasDefaultMotion) {
        Motion* still = new Motion(Motion::ITEM_CHANNEL_COUNT);
        for (int channel = 0; channel < Motion::ITEM_CHANNEL_COUNT; channel++)
            still->empty(channel, channel >= Motion::CHANNEL_SCALE_X ? 1.0f : 0.0f);
        addMotion3d(still, String("default"));
    }
}

ObjectInstance::~ObjectInstance() = default;

void ObjectInstance::reset() {
    clear();
    Matrix4::clear4x4Matrix(chainMatrix);
    Matrix4::clear4x4Matrix(viewMatrix);
    Matrix4::clear4x4Matrix(worldMatrix);
    pose = LocalPose();
    nullObject = true;
    pivotRotationPending = true;
    scaleX = scaleY = scaleZ = 1.0f;
    ownScaleX = ownScaleY = ownScaleZ = 1.0f;
    name = String();
    positionOnly = false;
    transparent = false;
    kind = 0;
    mesh = nullptr;
    visible = true;
    sceneNodes = nullptr;
    siblings = nullptr;
    owner = nullptr;
}

void ObjectInstance::clear() {
    motions.reset();
    ownMotion.reset();
    motion = nullptr;
    boneState.reset();
    skin.reset();
    pivotRotation.reset();
    chainBuffer.reset();
    chainCapacity = 0;
    textureLookup.reset();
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

bool ObjectInstance::keepsMotionList() const {
    return kind == KIND_OBJECT || kind == KIND_BONE;
}

Motion* ObjectInstance::addMotion3d(Motion* motion, String name) {
    if (motion == nullptr)
        return nullptr;
    if (!keepsMotionList()) {
        setMotion(motion);
        return motion;
    }
    if (motions == nullptr)
        motions.reset(new ObjectLinkedList<Motion>());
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
    Motion* firstMotion = motions->first->object;
    if (motions->getSize() == 1) {
        this->motion = motion;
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
    if (keepsMotionList()) {
        const int count = motions != nullptr ? motions->getSize() : 0;
        Motion* kept = addMotion3d(motion, String("motion") + String(count));
        if (kept != nullptr)
            this->motion = kept;
        return;
    }
    ownMotion.reset(motion);
    this->motion = motion;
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

// Channel values into angles and position; objects and bones also take their scale
// channels, lights and cameras keep unit scale. (Adding +0 keeps a channel's -0 as
// the +0 the transform has always been built from.)
ObjectInstance::MotionValues ObjectInstance::evaluateMotion(bool withScale) {
    Motion* m = motion;
    MotionValues values;
    values.x = m->getChannelValue(Motion::CHANNEL_X) + 0.0f;
    values.y = m->getChannelValue(Motion::CHANNEL_Y) + 0.0f;
    values.z = m->getChannelValue(Motion::CHANNEL_Z) + 0.0f;
    values.heading = m->getChannelValue(Motion::CHANNEL_HEADING) + 0.0f;
    values.pitch = m->getChannelValue(Motion::CHANNEL_PITCH) + 0.0f;
    values.bank = m->getChannelValue(Motion::CHANNEL_BANK) + 0.0f;
    if (!withScale)
        return values;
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
    return values;
}

// Pivot rotation = Z * X * Y of the motion's pivot angles (bank, then pitch, then heading).
void ObjectInstance::buildPivotRotation() {
    float z[4][4], y[4][4], x[4][4], zx[4][4];
    Rotations::makeSceneNodeMatrix(motion->pivotHeading, motion->pivotPitch, motion->pivotBank, z, y, x);
    Matrix4::mul4x4Matrix(z, x, zx);
    pivotRotation.reset(new float[4][4]);
    Matrix4::mul4x4Matrix(zx, y, pivotRotation.get());
}

void ObjectInstance::setPose(float h, float p, float b, float pivotX, float pivotY, float pivotZ, float x, float y,
                             float z) {
    pose.rotated = true;
    pose.heading = h;
    pose.pitch = p;
    pose.bank = b;
    pose.pivot[0] = -pivotX;
    pose.pivot[1] = -pivotY;
    pose.pivot[2] = -pivotZ;
    pose.position[0] = x;
    pose.position[1] = y;
    pose.position[2] = z;
}

void ObjectInstance::startMotion() {
    if (motion == nullptr)
        return;
    const MotionValues v = evaluateMotion(true);
    // Built once, from the motion current at the first evaluation.
    if (pivotRotationPending) {
        buildPivotRotation();
        pivotRotationPending = false;
    }
    setPose(v.heading, v.pitch, v.bank, motion->pivotX, motion->pivotY, motion->pivotZ, v.x, v.y, v.z);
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

// The pose is scaled where it stands, so an item whose pose no motion renews (a
// bone at rest) is composed from what the frames before left, as ever.
void ObjectInstance::composeWorldMatrix() {
    // scale about the pivot: the pivot offset is scaled with the vertices
    pose.pivot[0] *= scaleX;
    pose.pivot[1] *= scaleY;
    pose.pivot[2] *= scaleZ;
    // the position is an offset in the parent's space, so only the parents' scale applies
    pose.position[0] *= parentScaleFactor(scaleX, ownScaleX);
    pose.position[1] *= parentScaleFactor(scaleY, ownScaleY);
    pose.position[2] *= parentScaleFactor(scaleZ, ownScaleZ);
    float rotationZ[4][4], rotationY[4][4], rotationX[4][4], pivotMatrix[4][4], positionMatrix[4][4];
    if (pose.rotated) {
        Rotations::makeSceneNodeMatrix(pose.heading, pose.pitch, pose.bank, rotationZ, rotationY, rotationX);
    } else {
        Matrix4::clear4x4Matrix(rotationZ);
        Matrix4::clear4x4Matrix(rotationY);
        Matrix4::clear4x4Matrix(rotationX);
    }
    Matrix4::clear4x4Matrix(pivotMatrix);
    Matrix4::clear4x4Matrix(positionMatrix);
    for (int k = 0; k < 3; k++) {
        pivotMatrix[3][k] = pose.pivot[k];
        positionMatrix[3][k] = pose.position[k];
    }
    Matrix4::mul4x4MatrixParent(pivotMatrix, pivotRotation != nullptr ? pivotRotation.get() : kIdentity, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationZ, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationX, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, rotationY, worldMatrix);
    Matrix4::mul4x4MatrixParent(worldMatrix, positionMatrix, worldMatrix);
}

void ObjectInstance::addCamera(ObjectInstance* camera) {
    if (camera == nullptr)
        return;
    // the scale is applied first, in instance space
    float scaled[4][4];
    const float scale[3] = {scaleX, scaleY, scaleZ};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            scaled[r][c] = r < 3 ? worldMatrix[r][c] * scale[r] : worldMatrix[r][c];
    Matrix4::mul4x4MatrixParent(scaled, camera->viewMatrix, viewMatrix);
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

void ObjectInstance::growChainBuffer(int needed) {
    if (needed <= chainCapacity)
        return;
    int capacity = chainCapacity > 0 ? chainCapacity * 2 : 8;
    while (capacity < needed)
        capacity *= 2;
    std::unique_ptr<ObjectInstance*[]> grown(new ObjectInstance*[static_cast<size_t>(capacity)]);
    for (int i = 0; i < chainCapacity; i++)
        grown[i] = chainBuffer[i];
    chainBuffer = std::move(grown);
    chainCapacity = capacity;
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
                seen.insert(chainBuffer.get(), chainBuffer.get() + count);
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
    for (int k = 0; k < count; k++)
        chainBuffer[k]->composeChainElement(false);
    for (int k = count - 2; k >= 0; k--)
        chainBuffer[k]->calculateParentInstance(chainBuffer[k + 1]);
}

// The camera's view transform: every element contributes its inverse pieces, and the
// inverses combine in reverse order (top ancestor's inverse applied first).
void ObjectInstance::reserveTreeCamera(ObjectArrayList<SceneNode>* nodes) {
    int count = collectSceneChain(nodes);
    if (count < 0)
        return; // viewMatrix unchanged
    for (int k = 0; k < count; k++)
        chainBuffer[k]->composeChainElement(true);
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

// One chain element's own matrix from its current motion: pivot * Z * X * Y *
// position, or for the camera's view the inverse pieces T(-p) * Y' * X' * Z'. An
// element without a motion contributes the identity.
void ObjectInstance::composeChainElement(bool forCamera) {
    ChainPieces pieces;
    if (motion != nullptr) {
        const MotionValues v = evaluateMotion(false);
        if (forCamera) {
            Rotations::makeCameraMatrix(v.heading, v.pitch, v.bank, v.x, v.y, v.z, pieces.z, pieces.y, pieces.x,
                                        pieces.position, pieces.pivot);
        } else {
            // The chain products use no pivot rotation, but the flag is shared: a chain
            // evaluated before the node pass (never so in a frame) leaves the node's
            // pivot rotation at the identity.
            pivotRotationPending = false;
            Rotations::makeSceneNodeMatrix(v.heading, v.pitch, v.bank, motion->pivotX, motion->pivotY, motion->pivotZ,
                                           v.x, v.y, v.z, pieces.z, pieces.y, pieces.x, pieces.pivot, pieces.position);
        }
    }
    if (forCamera) {
        Matrix4::mul4x4MatrixParent(pieces.position, pieces.y, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.x, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.z, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.pivot, chainMatrix);
    } else {
        Matrix4::mul4x4MatrixParent(pieces.pivot, pieces.z, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.x, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.y, chainMatrix);
        Matrix4::mul4x4MatrixParent(chainMatrix, pieces.position, chainMatrix);
    }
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
