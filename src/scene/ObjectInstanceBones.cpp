// Bones and skinning of ObjectInstance: rest transforms, distance weights, the
// animated bone chains and the per-frame vertex blend.

#include "scene/ObjectInstance.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "assets/Mesh.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Math3d.h"
#include "math/Matrix4.h"
#include "math/Rotations.h"
#include "scene/Bone3dMatrix.h"
#include "scene/SceneNode.h"
#include "scene/InstanceRef.h"
#include "scene/PointListObject.h"
#include "scene/Motion.h"

void ObjectInstance::deleteBoneData() {
    boneChain.bone = nullptr;
    boneChainLength = 0;
    boneChainNext = nullptr;
    boneChainLoops = false;
    delete[] restChainWorld;
    restChainWorld = nullptr;
    restChainLength = 0;
    restChainStamp = boneChainStamp = boneMeshStamp = 0;
    delete restVertexX;
    delete restVertexY;
    delete restVertexZ;
    delete rawWeights;
    delete weights;
    delete pointLists;
    restVertexX = restVertexY = restVertexZ = nullptr;
    rawWeights = weights = nullptr;
    pointLists = nullptr;
    delete boneMatrices;
    boneMatrices = nullptr;
    delete[] skinBones;
    delete[] skinMatrices;
    delete[] skinWeights;
    delete[] skinSums;
    skinBones = nullptr;
    skinMatrices = nullptr;
    skinWeights = nullptr;
    skinSums = nullptr;
    skinBoneCount = 0;
    skinVertexCount = 0;
}

// ---------------------------------------------------------------------------
// Chains
//
// A bone's chain is the bone and the bones that deform the same mesh above it,
// nearest first, found by walking up through the scene's node roots by scene parent
// index (or, without a node list, through the node's instances by parent index);
// other ancestors are passed over. The walk ends at the top, at an index that names
// nothing (missingChainNode), and at a bone already in the chain.
// Mended: a looping parent chain used to be walked forever. Every step visits a
// node (or instance), so the walk is capped at their number.
// Pinned by BonesTest cyclicBoneParentsEndTheWalk.
//
// Along a walk that ends without a loop the chain of each bone is the rest of the
// chain of the bone below it. So each bone keeps only its next bone up
// (boneChainNext) and its length, and a chain's matrices are each bone's own
// transform times the next bone's result: one product per bone, where every bone
// multiplying its whole chain made a chain of N bones cost N^2 products per frame
// (and N^3 comparisons at load). Only chains that meet a loop in the parent links
// (no scene file means one) are still multiplied bone by bone.

ObjectInstance* ObjectInstance::BoneChain::operator[](int k) const {
    ObjectInstance* element = bone;
    for (int i = 0; i < k && element != nullptr; i++)
        element = element->boneChainNext;
    return element;
}

int ObjectInstance::boneWalkSteps() {
    if (sceneNodes != nullptr)
        return sceneNodes->getSize();
    return siblings != nullptr ? siblings->getSize() : 0;
}

// The element above element on this bone's walk; null at the top or (missing set)
// when the index names nothing.
ObjectInstance* ObjectInstance::boneWalkParent(ObjectInstance* element, bool* missing) {
    Motion* m = element->motion;
    const bool viaScene = sceneNodes != nullptr;
    int index = m == nullptr ? -1 : (viaScene ? m->sceneParentIndex : m->parentIndex);
    if (index == -1)
        return nullptr;
    if (viaScene) {
        SceneNode* node = sceneNodes->getObject(index - 1);
        if (node == nullptr) {
            *missing = true;
            return nullptr;
        }
        return node->root;
    }
    ObjectInstance* parent = siblings->getObject(index - 1);
    if (parent == nullptr)
        *missing = true;
    return parent;
}

bool ObjectInstance::sameMeshBone(const ObjectInstance* element) const {
    return element->kind == KIND_BONE && boneMesh != nullptr && element->boneMesh == boneMesh;
}

// Fills out with this bone's chain and returns its length; sets missingChainNode
// when the walk meets an index that names nothing, and loops when it came back to a
// bone of the chain. A walk that ends without a loop is followed without any test
// against the chain: it cannot meet a bone twice.
int ObjectInstance::collectBoneChain(std::vector<ObjectInstance*>* out, bool* loops) {
    out->clear();
    out->push_back(this);
    *loops = false;
    const int steps = boneWalkSteps();
    // First the plain walk: does it end by itself?
    bool missing = false;
    bool ended = false;
    ObjectInstance* element = this;
    for (int step = 0; step < steps; step++) {
        ObjectInstance* parent = boneWalkParent(element, &missing);
        if (parent == nullptr || parent == this) {
            ended = parent == nullptr;
            break;
        }
        if (sameMeshBone(parent))
            out->push_back(parent);
        element = parent;
    }
    if (ended) {
        missingChainNode = missingChainNode || missing;
        return static_cast<int>(out->size());
    }
    // It loops (or came back to this bone): stop at the first bone met twice.
    out->clear();
    out->push_back(this);
    std::unordered_set<ObjectInstance*> inChain{this};
    missing = false;
    element = this;
    for (int step = 0; step < steps; step++) {
        ObjectInstance* parent = boneWalkParent(element, &missing);
        if (parent == nullptr)
            break;
        if (inChain.count(parent) != 0)
            break;
        if (sameMeshBone(parent)) {
            out->push_back(parent);
            inChain.insert(parent);
        }
        element = parent;
    }
    // a walk capped by a loop of other items met no bone twice, but is no plain chain either
    *loops = true;
    missingChainNode = missingChainNode || missing;
    return static_cast<int>(out->size());
}

// Walks up from this bone through the bones of its mesh until one whose kept chain
// (rest: rest transform; else: next bone and length) is still valid, or to the end of
// the walk; pending gets this bone and the bones passed, nearest first, reached the
// bone with the valid chain (or null). A kept chain is valid while no bone has taken
// the mesh since it was made (in the rest pass: no bone but this one, which is not
// above it), as long as the parent links stay as they were. False when the walk did
// not end within one step per node: it loops, and nothing is known.
bool ObjectInstance::collectUncachedChain(bool rest, std::vector<ObjectInstance*>* pending, ObjectInstance** reached,
                                          bool* missing) {
    pending->clear();
    pending->push_back(this);
    *reached = nullptr;
    *missing = false;
    const int now = boneMesh != nullptr ? boneMesh->getPreparedBones() : 0;
    const bool onlyThisSince = boneMesh != nullptr && boneMeshStamp == now;
    ObjectInstance* element = this;
    const int steps = boneWalkSteps();
    for (int step = 0; step < steps; step++) {
        ObjectInstance* parent = boneWalkParent(element, missing);
        if (parent == nullptr)
            return true;
        if (parent == this)
            return false;
        element = parent;
        if (!sameMeshBone(parent))
            continue;
        const bool kept =
            rest ? parent->restChainWorld != nullptr &&
                       (parent->restChainStamp == now || (onlyThisSince && parent->restChainStamp == now - 1))
                 : parent->boneChainStamp == now && parent->boneChainLength > 0 && !parent->boneChainLoops;
        if (kept) {
            *reached = parent;
            return true;
        }
        pending->push_back(parent);
    }
    return false;
}

void ObjectInstance::makeReserveTreeListBone() {
    std::vector<ObjectInstance*> chain;
    missingChainNode = false;
    boneChain.bone = this;
    if (boneMesh == nullptr) {
        // no bone shares a mesh it has not taken: the chain is the bone alone
        boneChainNext = nullptr;
        boneChainLength = 1;
        boneChainLoops = false;
        boneChainStamp = 0;
        return;
    }
    ObjectInstance* reached = nullptr;
    bool missing = false;
    if (collectUncachedChain(false, &chain, &reached, &missing)) {
        // no loop: from the top down, each bone's chain is itself and the chain above it
        missingChainNode = missing;
        ObjectInstance* above = reached;
        for (size_t k = chain.size(); k-- > 0;) {
            ObjectInstance* e = chain[k];
            e->boneChainNext = above;
            e->boneChainLength = above != nullptr ? above->boneChainLength + 1 : 1;
            e->boneChainLoops = false;
            e->boneChainStamp = boneMesh->getPreparedBones();
            above = e;
        }
        return;
    }
    bool loops = false;
    missingChainNode = false;
    boneChainLength = collectBoneChain(&chain, &loops);
    // every bone of the chain learns its next bone up: the same answer its own walk gives
    for (int k = 0; k + 1 < boneChainLength; k++)
        chain[static_cast<size_t>(k)]->boneChainNext = chain[static_cast<size_t>(k) + 1];
    if (!loops)
        chain.back()->boneChainNext = nullptr;
    boneChainLoops = loops;
    boneChainStamp = 0;
}

void ObjectInstance::addBone(ObjectInstance* bone) {
    if (bone == nullptr)
        return;
    if (bones == nullptr)
        bones = new ObjectLinkedList<InstanceRef>();
    bones->addLast(new InstanceRef(bone), bone->name);
}

void ObjectInstance::calculateBoneParent(ObjectInstance* parent, ObjectInstance* child) {
    Matrix4::mul4x4MatrixParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

void ObjectInstance::initMatrixForPreCalcBones() {
    if (kind != KIND_BONE) {
        startMotion();
        return;
    }
    Rotations::makeSceneNodeMatrix(restHeading, restPitch, restBank, 0.0f, 0.0f, 0.0f, restX, restY, restZ, rotationZ,
                                   rotationY, rotationX, pivotMatrix, positionMatrix);
}

void ObjectInstance::preCalcBone(bool rest) {
    if (sceneNodes == nullptr && siblings == nullptr)
        return;
    if (!rest) {
        reserveTreeBone();
        return;
    }
    if (sceneNodes != nullptr)
        preCalcBoneScene();
    else
        preCalcBone();
}

void ObjectInstance::keepRestChainWorld(int length) {
    if (restChainWorld == nullptr)
        restChainWorld = new float[4][4];
    Matrix4::copy4x4Matrix(worldMatrix, restChainWorld);
    restChainLength = length;
    restChainStamp = boneMesh != nullptr ? boneMesh->getPreparedBones() : 0;
}

// Rest chain: every element's rest pose, multiplied from the top of the chain down,
// leaves this bone's rest transform (object space) in worldMatrix. Bones are prepared
// one after another and a chain grows as the bones above it are prepared, so each
// bone keeps the rest transform its chain gave it, with the count of bones prepared
// then: a chain without loops starts from the first bone above whose transform is
// still that of its chain, and the bones passed on the way get theirs anew.
void ObjectInstance::preCalcBoneScene() {
    std::vector<ObjectInstance*> chain;
    missingChainNode = false;
    ObjectInstance* reached = nullptr;
    bool missing = false;
    if (boneMesh != nullptr && collectUncachedChain(true, &chain, &reached, &missing)) {
        if (missing) {
            missingChainNode = true;
            return;
        }
        ObjectInstance* above = reached;
        for (size_t k = chain.size(); k-- > 0;) {
            ObjectInstance* e = chain[k];
            e->initMatrixForPreCalcBones();
            e->composeWorldMatrix();
            if (above != nullptr)
                Matrix4::mul4x4MatrixParent(e->worldMatrix, above->restChainWorld, e->worldMatrix);
            e->keepRestChainWorld(above != nullptr ? above->restChainLength + 1 : 1);
            above = e;
        }
        return;
    }
    bool loops = false;
    const int count = collectBoneChain(&chain, &loops);
    if (missingChainNode)
        return;
    for (int k = count - 1; k >= 0; k--) {
        chain[static_cast<size_t>(k)]->initMatrixForPreCalcBones();
        chain[static_cast<size_t>(k)]->composeWorldMatrix();
    }
    for (int k = count - 2; k >= 0; k--)
        calculateBoneParent(chain[static_cast<size_t>(k) + 1], chain[static_cast<size_t>(k)]);
}

// The same walk through the node's own instances; the chain walk picks the list.
void ObjectInstance::preCalcBone() {
    preCalcBoneScene();
}

// Animated chain: each element's current motion, then the products from the top down.
void ObjectInstance::reserveTreeBone() {
    if (boneChain.bone == nullptr)
        return;
    std::vector<ObjectInstance*> chain;
    chain.reserve(static_cast<size_t>(boneChainLength));
    for (ObjectInstance* e = this; e != nullptr && static_cast<int>(chain.size()) < boneChainLength;
         e = e->boneChainNext)
        chain.push_back(e);
    for (ObjectInstance* e : chain) {
        e->startMotion();
        e->composeWorldMatrix();
    }
    for (int k = static_cast<int>(chain.size()) - 2; k >= 0; k--)
        calculateBoneParent(chain[static_cast<size_t>(k) + 1], chain[static_cast<size_t>(k)]);
}

// This bone's animated chain into worldMatrix, for one updateBoneMatrix call of
// object (round): bones of the chain that this call has already brought up to date
// are not done again, so every bone costs one motion and one product per call.
void ObjectInstance::updateBoneChainWorld(const ObjectInstance* object, unsigned round) {
    if (boneChain.bone == nullptr)
        return;
    if (boneChainLoops) {
        reserveTreeBone();
        return;
    }
    // the bones up to the first one already done (or the top), nearest first
    std::vector<ObjectInstance*> pending;
    ObjectInstance* done = nullptr;
    for (ObjectInstance* e = this; e != nullptr; e = e->boneChainNext) {
        if (e->boneUpdateBy == object && e->boneUpdateRound == round) {
            done = e;
            break;
        }
        pending.push_back(e);
    }
    ObjectInstance* above = done;
    for (size_t k = pending.size(); k-- > 0;) {
        ObjectInstance* e = pending[k];
        e->startMotion();
        e->composeWorldMatrix();
        if (above != nullptr)
            calculateBoneParent(above, e);
        e->boneUpdateBy = object;
        e->boneUpdateRound = round;
        above = e;
    }
}

// ---------------------------------------------------------------------------
// Rest pose and weights

static FloatArrayList* copyOf(const std::vector<float>& values) {
    FloatArrayList* copy = new FloatArrayList(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); i++)
        copy->buffer[i] = values[i];
    return copy;
}

void ObjectInstance::prepareBoneRestPose() {
    if (boneOwner == nullptr || restVertexX != nullptr)
        return;
    Mesh* ownerMesh = boneOwner->mesh;
    if (ownerMesh == nullptr ||
        (ownerMesh->getFormat() != Mesh::FORMAT_COLLISION && ownerMesh->getFormat() != Mesh::FORMAT_RENDER))
        return; // no mesh file was read
    boneMesh = ownerMesh;
    boneMeshStamp = ownerMesh->addPreparedBone(); // the mesh's kept chains may grow
    restVertexX = new ObjectLinkedList<FloatArrayList>();
    restVertexY = new ObjectLinkedList<FloatArrayList>();
    restVertexZ = new ObjectLinkedList<FloatArrayList>();
    rawWeights = new ObjectLinkedList<FloatArrayList>();
    weights = new ObjectLinkedList<FloatArrayList>();
    pointLists = new ObjectLinkedList<PointListObject>();
    preCalcBone(true);
    createBoneInverseMatrixForPreCalc();
    const String layer("");
    const Mesh::Vertices& rest = ownerMesh->getVertices();
    FloatArrayList* x = restVertexX->addLast(copyOf(rest.x), layer);
    FloatArrayList* y = restVertexY->addLast(copyOf(rest.y), layer);
    FloatArrayList* z = restVertexZ->addLast(copyOf(rest.z), layer);
    boneCalcWithBoneWeight(ownerMesh, layer, x, y, z);
    boneOwner->addBone(this);
}

// Base = the rest transform's origin; tip = restLength along the bone's own z axis,
// that is the translation of T(0, 0, restLength) * R.
void ObjectInstance::createBoneInverseMatrixForPreCalc() {
    float along[4][4];
    float tip[4][4];
    Matrix4::clear4x4Matrix(along);
    along[3][2] = restLength;
    Matrix4::mul4x4Matrix(along, worldMatrix, tip);
    for (int j = 0; j < 3; j++) {
        boneBase[j] = worldMatrix[3][j];
        boneTip[j] = tip[3][j];
    }
    Matrix4::copy4x4Matrix(worldMatrix, inverseRest);
    Matrix4::inverse4x4Matrix(inverseRest); // singular: stays R
}

// A double weight stored as float. Mended: the falloff powers and the normalisation
// overflowed float (d^16 beyond about 255, 1/d^16 below about 1/255), leaving
// infinities that normalised to NaN. Values beyond float clamp to its largest,
// NaN gives 0; every value float can hold is stored unchanged.
// Pinned by BonesTest extremeDistancesGiveFiniteWeights.
static float storeWeight(double value) {
    if (std::isnan(value))
        return 0.0f;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// Raw weight of each vertex: weight-map value / d^(2^f), d = distance to the bone
// segment, f = min(falloffType + 2, 4): 1/d^4, 1/d^8 or 1/d^16. A vertex on the
// segment (d = 0) gets 0. Computed in double.
void ObjectInstance::boneCalcWithBoneWeight(Mesh* mesh, String layer, FloatArrayList* x, FloatArrayList* y,
                                            FloatArrayList* z) {
    if (mesh == nullptr || !mesh->hasBoneWeights() || x == nullptr || y == nullptr || z == nullptr)
        return;
    const std::vector<float>& weightMap = mesh->getBoneWeights();
    int count = x->getSize();
    if (y->getSize() < count)
        count = y->getSize();
    if (z->getSize() < count)
        count = z->getSize();
    int squarings = falloffType + 2 < 4 ? falloffType + 2 : 4;
    FloatArrayList* raw = new FloatArrayList(count);
    int* points = count > 0 ? new int[count] : nullptr;
    for (int i = 0; i < count; i++) {
        double distance = Math3d::distanceFromLine(x->buffer[i], y->buffer[i], z->buffer[i], boneBase[0], boneBase[1],
                                                   boneBase[2], boneTip[0], boneTip[1], boneTip[2]);
        double power = distance;
        for (int k = 0; k < squarings; k++)
            power *= power;
        double inverse = power == 0.0 ? 0.0 : 1.0 / power;
        const float mapped = static_cast<size_t>(i) < weightMap.size() ? weightMap[static_cast<size_t>(i)] : 0.0f;
        raw->setFloat(storeWeight(mapped * inverse), i);
        points[i] = i;
    }
    rawWeights->addLast(raw, layer);
    pointLists->addLast(new PointListObject(points, count), layer);
}

// Fresh normalised weight arrays for this bone, one per raw weight array.
void ObjectInstance::resetNormalisedWeights() {
    delete weights;
    weights = new ObjectLinkedList<FloatArrayList>();
    if (rawWeights == nullptr)
        return;
    for (int k = 0; k < rawWeights->getSize(); k++)
        weights->addLast(new FloatArrayList(rawWeights->getObject(k)->getSize()), *rawWeights->getName(k));
}

// weight_b[k][i] = raw_b[k][i] / sum over the object's bones of raw_c[k][i], in double;
// a vertex whose raw weights are all 0 keeps weights 0.
void ObjectInstance::normaliseBoneWeights() {
    int boneCount = bones != nullptr ? bones->getSize() : 0;
    if (boneCount == 0)
        return;
    ObjectInstance** boneList = new ObjectInstance*[boneCount];
    const FloatArrayList** raws = new const FloatArrayList*[boneCount];
    FloatArrayList** outs = new FloatArrayList*[boneCount];
    int layers = 0;
    ObjectLinkedListElement<InstanceRef>* element = bones->first;
    for (int b = 0; b < boneCount; b++, element = element->next) {
        InstanceRef* entry = element->object;
        boneList[b] = entry != nullptr ? entry->object : nullptr;
        if (boneList[b] == nullptr)
            continue;
        boneList[b]->resetNormalisedWeights();
        if (boneList[b]->rawWeights != nullptr && boneList[b]->rawWeights->getSize() > layers)
            layers = boneList[b]->rawWeights->getSize();
    }
    for (int k = 0; k < layers; k++) {
        int count = 0;
        for (int b = 0; b < boneCount; b++) {
            ObjectInstance* bone = boneList[b];
            bool present = bone != nullptr && bone->rawWeights != nullptr;
            raws[b] = present ? bone->rawWeights->getObject(k) : nullptr;
            outs[b] = present ? bone->weights->getObject(k) : nullptr;
            if (raws[b] != nullptr && raws[b]->getSize() > count)
                count = raws[b]->getSize();
        }
        for (int i = 0; i < count; i++) {
            double sum = 0.0;
            for (int b = 0; b < boneCount; b++) {
                if (raws[b] != nullptr)
                    sum += raws[b]->getFloat(i);
            }
            for (int b = 0; b < boneCount; b++) {
                if (outs[b] == nullptr)
                    continue;
                double raw = raws[b]->getFloat(i);
                outs[b]->setFloat(raw == 0.0 || sum == 0.0 ? 0.0f : storeWeight(raw / sum), i);
            }
        }
    }
    delete[] boneList;
    delete[] raws;
    delete[] outs;
}

void ObjectInstance::createBoneSkinInfo() {
    if (bones == nullptr || bones->getSize() == 0 || mesh == nullptr)
        return;
    normaliseBoneWeights();
    initBones();
}

// One skinning matrix per bone, plus flat arrays of the bones, their matrices and
// their weights, so that the per-frame blend walks arrays instead of lists.
void ObjectInstance::initBones() {
    delete boneMatrices;
    boneMatrices = nullptr;
    delete[] skinBones;
    delete[] skinMatrices;
    delete[] skinWeights;
    delete[] skinSums;
    skinBones = nullptr;
    skinMatrices = nullptr;
    skinWeights = nullptr;
    skinSums = nullptr;
    skinBoneCount = 0;
    skinVertexCount = 0;
    int boneCount = bones != nullptr ? bones->getSize() : 0;
    if (boneCount == 0)
        return;
    int vertexCount = mesh != nullptr ? mesh->getVertexCount() : 0;
    boneMatrices = new ObjectArrayList<Bone3dMatrix>(boneCount);
    skinBones = new ObjectInstance*[boneCount];
    skinMatrices = new Bone3dMatrix*[boneCount];
    skinWeights = new const float*[boneCount];
    ObjectLinkedListElement<InstanceRef>* element = bones->first;
    for (int j = 0; j < boneCount; j++, element = element->next) {
        Bone3dMatrix* matrix = new Bone3dMatrix();
        boneMatrices->setObject(matrix, j);
        InstanceRef* entry = element->object;
        ObjectInstance* bone = entry != nullptr ? entry->object : nullptr;
        FloatArrayList* boneWeights =
            bone != nullptr && bone->weights != nullptr ? bone->weights->getObject(0) : nullptr;
        skinBones[j] = bone;
        skinMatrices[j] = matrix;
        // a weight array shorter than the mesh would be read past its end: such a bone moves nothing
        skinWeights[j] =
            boneWeights != nullptr && boneWeights->getSize() >= vertexCount ? boneWeights->buffer : nullptr;
    }
    skinBoneCount = boneCount;
    skinVertexCount = vertexCount;
    skinSums = new float[4 * (vertexCount > 0 ? vertexCount : 1)];
}

// ---------------------------------------------------------------------------
// Per frame

void ObjectInstance::updateBoneMatrix() {
    const unsigned round = ++boneUpdateRounds;
    for (int j = 0; j < skinBoneCount; j++) {
        ObjectInstance* bone = skinBones[j];
        if (bone == nullptr)
            continue;
        if (bone->sceneNodes != nullptr || bone->siblings != nullptr)
            bone->updateBoneChainWorld(this, round);
        Matrix4::mul4x4MatrixParent(bone->inverseRest, bone->worldMatrix, skinMatrices[j]->matrix);
    }
}

// One bone's share of the blend: sum += w * (p * M), total += w, for every vertex.
// The arrays never overlap (restrict). The main loop runs to a multiple of four so that
// the compiler's cheap vectoriser at -O2 takes it; the tail does the same per vertex.
static void accumulateBone(int count, const float* __restrict w, const float (*matrix)[4], const float* __restrict vx,
                           const float* __restrict vy, const float* __restrict vz, float* __restrict sumX,
                           float* __restrict sumY, float* __restrict sumZ, float* __restrict total) {
    const float m00 = matrix[0][0], m10 = matrix[1][0], m20 = matrix[2][0], m30 = matrix[3][0];
    const float m01 = matrix[0][1], m11 = matrix[1][1], m21 = matrix[2][1], m31 = matrix[3][1];
    const float m02 = matrix[0][2], m12 = matrix[1][2], m22 = matrix[2][2], m32 = matrix[3][2];
    const int blocked = count & ~3;
    for (int i = 0; i < blocked; i++) {
        sumX[i] += w[i] * (vx[i] * m00 + vy[i] * m10 + vz[i] * m20 + m30);
        sumY[i] += w[i] * (vx[i] * m01 + vy[i] * m11 + vz[i] * m21 + m31);
        sumZ[i] += w[i] * (vx[i] * m02 + vy[i] * m12 + vz[i] * m22 + m32);
        total[i] += w[i];
    }
    for (int i = blocked; i < count; i++) {
        sumX[i] += w[i] * (vx[i] * m00 + vy[i] * m10 + vz[i] * m20 + m30);
        sumY[i] += w[i] * (vx[i] * m01 + vy[i] * m11 + vz[i] * m21 + m31);
        sumZ[i] += w[i] * (vx[i] * m02 + vy[i] * m12 + vz[i] * m22 + m32);
        total[i] += w[i];
    }
}

// boneX/Y/Z = the rest vertices blended over the bones: sum of weight_j * (p * M_j).
// A vertex with weight-map value 0 stays at rest. Mended: a vertex whose bone weights
// are all 0 used to collapse to the origin, and a mesh without a weight map left the
// bone arrays unwritten while the drawing read them; both now give the rest position.
// Pinned by BonesTest oneBoneMovesWeightedVerticesExactlyWithIt and
// meshWithoutWeightMapDrawsItsRestPositions.
//
// The blend runs bone by bone over flat arrays into the accumulators made by initBones,
// so the inner loop is a straight pass over contiguous floats that the compiler can
// vectorise; nothing is allocated. Each vertex still sums its bones in bone order, and
// a zero weight adds +0 to a sum that starts at +0, so the result is the same as
// skipping it. BM_ObjectInstance_handleBones measures it.
void ObjectInstance::handleBones() {
    if (mesh == nullptr || skinBoneCount == 0 || skinSums == nullptr)
        return;
    const Mesh::Vertices& rest = mesh->getVertices();
    Mesh::Vertices& deformed = mesh->boneVertices(); // sized by the mesh: empty unless it is drawn
    int count = skinVertexCount;
    count = rest.count() < count ? rest.count() : count;
    count = deformed.count() < count ? deformed.count() : count;
    if (count == 0)
        return;
    const float* vx = rest.x.data();
    const float* vy = rest.y.data();
    const float* vz = rest.z.data();
    float* sumX = skinSums;
    float* sumY = skinSums + skinVertexCount;
    float* sumZ = skinSums + 2 * skinVertexCount;
    float* total = skinSums + 3 * skinVertexCount;
    for (int i = 0; i < count; i++)
        sumX[i] = sumY[i] = sumZ[i] = total[i] = 0.0f;
    for (int j = 0; j < skinBoneCount; j++) {
        if (skinWeights[j] != nullptr) // a bone without weights adds nothing
            accumulateBone(count, skinWeights[j], skinMatrices[j]->matrix, vx, vy, vz, sumX, sumY, sumZ, total);
    }
    const std::vector<float>& weightMap = mesh->getBoneWeights();
    const float* map = weightMap.data();
    int mapSize = static_cast<int>(weightMap.size());
    float* bx = deformed.x.data();
    float* by = deformed.y.data();
    float* bz = deformed.z.data();
    for (int i = 0; i < count; i++) {
        bool atRest = i >= mapSize || map[i] == 0.0f || total[i] == 0.0f;
        bx[i] = atRest ? vx[i] : sumX[i];
        by[i] = atRest ? vy[i] : sumY[i];
        bz[i] = atRest ? vz[i] : sumZ[i];
    }
}
