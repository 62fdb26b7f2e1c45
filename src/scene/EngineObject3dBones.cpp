// Bones and skinning of EngineObject3d: rest transforms, distance weights, the
// animated bone chains and the per-frame vertex blend.

#include "scene/EngineObject3d.h"

#include <cfloat>
#include <cmath>

#include "assets/LwoLoader.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Math3d.h"
#include "math/Matris.h"
#include "math/Rotations.h"
#include "scene/Bone3dMatrix.h"
#include "scene/Object3d.h"
#include "scene/Object3dChildObject.h"
#include "scene/PointListObject.h"
#include "scene/SplineOrLinearHandler.h"

void EngineObject3d::deleteBoneData() {
    delete[] boneChain;
    boneChain = nullptr;
    boneChainLength = 0;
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

// Walks up from this bone, through the scene's node roots by scene parent index (or,
// without a node list, through the node's instances by parent index), and collects
// the bones that deform the same mesh, nearest first; other ancestors are passed
// over. Returns the count; missingNode is set when an index names nothing.
// Mended: a looping parent chain used to be walked forever. Every step visits a
// node (or instance), so the walk is capped at their number.
// Pinned by BonesTest cyclicBoneParentsEndTheWalk.
int EngineObject3d::collectBoneChain(EngineObject3d** out, int capacity) {
    int count = 0;
    if (capacity <= 0)
        return 0;
    out[count++] = this;
    bool viaScene = sceneNodes != nullptr;
    int steps = viaScene ? sceneNodes->getSize() : (siblings != nullptr ? siblings->getSize() : 0);
    EngineObject3d* element = this;
    for (int step = 0; step < steps; step++) {
        SplineOrLinearHandler* m = element->motion;
        int index = m == nullptr ? -1 : (viaScene ? m->sceneParentIndex : m->parentIndex);
        if (index == -1)
            break;
        EngineObject3d* parent;
        if (viaScene) {
            Object3d* node = sceneNodes->getObject(index - 1);
            if (node == nullptr) {
                missingChainNode = true;
                break;
            }
            parent = node->root;
        } else {
            parent = siblings->getObject(index - 1);
            if (parent == nullptr) {
                missingChainNode = true;
                break;
            }
        }
        if (parent == nullptr || parent == this)
            break;
        bool sameMesh = parent->kind == KIND_BONE && boneMesh != nullptr && parent->boneMesh == boneMesh;
        bool alreadyIn = false;
        for (int i = 0; i < count; i++)
            alreadyIn = alreadyIn || out[i] == parent;
        if (alreadyIn)
            break;
        if (sameMesh && count < capacity)
            out[count++] = parent;
        element = parent;
    }
    return count;
}

int EngineObject3d::boneWalkCapacity() {
    if (sceneNodes != nullptr)
        return sceneNodes->getSize() + 1;
    return (siblings != nullptr ? siblings->getSize() : 0) + 1;
}

void EngineObject3d::makeReserveTreeListBone() {
    delete[] boneChain;
    int capacity = boneWalkCapacity();
    boneChain = new EngineObject3d*[capacity];
    missingChainNode = false;
    boneChainLength = collectBoneChain(boneChain, capacity);
}

void EngineObject3d::addBone(EngineObject3d* bone) {
    if (bone == nullptr)
        return;
    if (bones == nullptr)
        bones = new ObjectLinkedList<Object3dChildObject>();
    bones->addLast(new Object3dChildObject(bone), bone->name);
}

void EngineObject3d::calculateBoneParent(EngineObject3d* parent, EngineObject3d* child) {
    Matris::mul4x4MatrisParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

void EngineObject3d::initMatrisForPreCalcBones() {
    if (kind != KIND_BONE) {
        startSplineOrLinearHandler();
        return;
    }
    Rotations::makeObject3dMatris(restHeading, restPitch, restBank, 0.0f, 0.0f, 0.0f, restX, restY, restZ,
                                  rotationZ, rotationY, rotationX, pivotMatrix, positionMatrix);
}

void EngineObject3d::preCalcBone(bool rest) {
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

// Rest chain: every element's rest pose, multiplied from the top of the chain down,
// leaves this bone's rest transform (object space) in worldMatrix.
void EngineObject3d::preCalcBoneScene() {
    int capacity = boneWalkCapacity();
    EngineObject3d** chain = new EngineObject3d*[capacity];
    missingChainNode = false;
    int count = collectBoneChain(chain, capacity);
    if (!missingChainNode) {
        for (int k = count - 1; k >= 0; k--) {
            chain[k]->initMatrisForPreCalcBones();
            chain[k]->mulTheMatrisTogetherForObjectAndBones();
        }
        for (int k = count - 2; k >= 0; k--)
            calculateBoneParent(chain[k + 1], chain[k]);
    }
    delete[] chain;
}

// The same walk through the node's own instances; the chain walk picks the list.
void EngineObject3d::preCalcBone() {
    preCalcBoneScene();
}

// Animated chain: each element's current motion, then the products from the top down.
void EngineObject3d::reserveTreeBone() {
    if (boneChain == nullptr)
        return;
    for (int k = 0; k < boneChainLength; k++) {
        boneChain[k]->startSplineOrLinearHandler();
        boneChain[k]->mulTheMatrisTogetherForObjectAndBones();
    }
    for (int k = boneChainLength - 2; k >= 0; k--)
        calculateBoneParent(boneChain[k + 1], boneChain[k]);
}

// ---------------------------------------------------------------------------
// Rest pose and weights

void EngineObject3d::preCalcBoneRestPostion() {
    if (boneOwner == nullptr || restVertexX != nullptr)
        return;
    LwoLoader* ownerMesh = boneOwner->mesh;
    if (ownerMesh == nullptr || ownerMesh->vertexX == nullptr || ownerMesh->vertexY == nullptr ||
        ownerMesh->vertexZ == nullptr)
        return;
    boneMesh = ownerMesh;
    restVertexX = new ObjectLinkedList<FloatArrayList>();
    restVertexY = new ObjectLinkedList<FloatArrayList>();
    restVertexZ = new ObjectLinkedList<FloatArrayList>();
    rawWeights = new ObjectLinkedList<FloatArrayList>();
    weights = new ObjectLinkedList<FloatArrayList>();
    pointLists = new ObjectLinkedList<PointListObject>();
    preCalcBone(true);
    createBoneInverseMatrisForPreCalc();
    const String layer("");
    FloatArrayList* x = restVertexX->addLast(ownerMesh->vertexX->clone(), layer);
    FloatArrayList* y = restVertexY->addLast(ownerMesh->vertexY->clone(), layer);
    FloatArrayList* z = restVertexZ->addLast(ownerMesh->vertexZ->clone(), layer);
    boneCalcWithBoneWeight(ownerMesh, layer, x, y, z);
    boneOwner->addBone(this);
}

// Base = the rest transform's origin; tip = restLength along the bone's own z axis,
// that is the translation of T(0, 0, restLength) * R.
void EngineObject3d::createBoneInverseMatrisForPreCalc() {
    float along[4][4];
    float tip[4][4];
    Matris::clear4x4Matris(along);
    along[3][2] = restLength;
    Matris::mul4x4Matris(along, worldMatrix, tip);
    for (int j = 0; j < 3; j++) {
        boneBase[j] = worldMatrix[3][j];
        boneTip[j] = tip[3][j];
    }
    Matris::copy4x4Matris(worldMatrix, inverseRest);
    Matris::inverse4x4Matris(inverseRest);                                      // singular: stays R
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
void EngineObject3d::boneCalcWithBoneWeight(LwoLoader* mesh, String layer,
                                            FloatArrayList* x, FloatArrayList* y, FloatArrayList* z) {
    if (mesh == nullptr || mesh->boneWeights == nullptr || x == nullptr || y == nullptr || z == nullptr)
        return;
    FloatArrayList* weightMap = mesh->boneWeights->getObject(0);
    if (weightMap == nullptr)
        return;
    int count = x->getSize();
    if (y->getSize() < count)
        count = y->getSize();
    if (z->getSize() < count)
        count = z->getSize();
    int squarings = falloffType + 2 < 4 ? falloffType + 2 : 4;
    FloatArrayList* raw = new FloatArrayList(count);
    int* points = count > 0 ? new int[count] : nullptr;
    for (int i = 0; i < count; i++) {
        double distance = Math3d::distanceFromLine(x->buffer[i], y->buffer[i], z->buffer[i],
                                                   boneBase[0], boneBase[1], boneBase[2],
                                                   boneTip[0], boneTip[1], boneTip[2]);
        double power = distance;
        for (int k = 0; k < squarings; k++)
            power *= power;
        double inverse = power == 0.0 ? 0.0 : 1.0 / power;
        raw->setFloat(storeWeight(weightMap->getFloat(i) * inverse), i);
        points[i] = i;
    }
    rawWeights->addLast(raw, layer);
    pointLists->addLast(new PointListObject(points, count), layer);
}

// Fresh normalised weight arrays for this bone, one per raw weight array.
void EngineObject3d::resetNormalisedWeights() {
    delete weights;
    weights = new ObjectLinkedList<FloatArrayList>();
    if (rawWeights == nullptr)
        return;
    for (int k = 0; k < rawWeights->getSize(); k++)
        weights->addLast(new FloatArrayList(rawWeights->getObject(k)->getSize()), *rawWeights->getName(k));
}

// weight_b[k][i] = raw_b[k][i] / sum over the object's bones of raw_c[k][i], in double;
// a vertex whose raw weights are all 0 keeps weights 0.
void EngineObject3d::preCalcBoneProcentPower() {
    int boneCount = bones != nullptr ? bones->getSize() : 0;
    if (boneCount == 0)
        return;
    EngineObject3d** boneList = new EngineObject3d*[boneCount];
    const FloatArrayList** raws = new const FloatArrayList*[boneCount];
    FloatArrayList** outs = new FloatArrayList*[boneCount];
    int layers = 0;
    for (int b = 0; b < boneCount; b++) {
        Object3dChildObject* entry = bones->getObject(b);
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
            EngineObject3d* bone = boneList[b];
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

void EngineObject3d::createBoneSkinInfo() {
    if (bones == nullptr || bones->getSize() == 0 || mesh == nullptr)
        return;
    preCalcBoneProcentPower();
    initBones();
}

// One skinning matrix per bone, plus flat arrays of the bones, their matrices and
// their weights, so that the per-frame blend walks arrays instead of lists.
void EngineObject3d::initBones() {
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
    int vertexCount = mesh != nullptr && mesh->vertexX != nullptr ? mesh->vertexX->getSize() : 0;
    boneMatrices = new ObjectArrayList<Bone3dMatrix>(boneCount);
    skinBones = new EngineObject3d*[boneCount];
    skinMatrices = new Bone3dMatrix*[boneCount];
    skinWeights = new const float*[boneCount];
    for (int j = 0; j < boneCount; j++) {
        Bone3dMatrix* matrix = new Bone3dMatrix();
        boneMatrices->setObject(matrix, j);
        Object3dChildObject* entry = bones->getObject(j);
        EngineObject3d* bone = entry != nullptr ? entry->object : nullptr;
        FloatArrayList* boneWeights = bone != nullptr && bone->weights != nullptr ? bone->weights->getObject(0)
                                                                                  : nullptr;
        skinBones[j] = bone;
        skinMatrices[j] = matrix;
        // a weight array shorter than the mesh would be read past its end: such a bone moves nothing
        skinWeights[j] = boneWeights != nullptr && boneWeights->getSize() >= vertexCount ? boneWeights->buffer
                                                                                         : nullptr;
    }
    skinBoneCount = boneCount;
    skinVertexCount = vertexCount;
    skinSums = new float[4 * (vertexCount > 0 ? vertexCount : 1)];
}

// ---------------------------------------------------------------------------
// Per frame

void EngineObject3d::updateBoneMatrix() {
    for (int j = 0; j < skinBoneCount; j++) {
        EngineObject3d* bone = skinBones[j];
        if (bone == nullptr)
            continue;
        bone->preCalcBone(false);
        Matris::mul4x4MatrisParent(bone->inverseRest, bone->worldMatrix, skinMatrices[j]->matrix);
    }
}

// One bone's share of the blend: sum += w * (p * M), total += w, for every vertex.
// The arrays never overlap (restrict). The main loop runs to a multiple of four so that
// the compiler's cheap vectoriser at -O2 takes it; the tail does the same per vertex.
static void accumulateBone(int count, const float* __restrict w, const float (*matrix)[4],
                           const float* __restrict vx, const float* __restrict vy, const float* __restrict vz,
                           float* __restrict sumX, float* __restrict sumY, float* __restrict sumZ,
                           float* __restrict total) {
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
// skipping it. BM_EngineObject3d_handleBones measures it.
void EngineObject3d::handleBones() {
    if (mesh == nullptr || skinBoneCount == 0 || skinSums == nullptr)
        return;
    LwoLoader* m = mesh;
    if (m->vertexX == nullptr || m->vertexY == nullptr || m->vertexZ == nullptr || m->boneX == nullptr ||
        m->boneY == nullptr || m->boneZ == nullptr)
        return;
    int count = skinVertexCount;
    const int sizes[6] = {m->vertexX->size, m->vertexY->size, m->vertexZ->size,
                          m->boneX->size, m->boneY->size, m->boneZ->size};
    for (int s = 0; s < 6; s++)
        count = sizes[s] < count ? sizes[s] : count;
    const float* vx = m->vertexX->buffer;
    const float* vy = m->vertexY->buffer;
    const float* vz = m->vertexZ->buffer;
    float* sumX = skinSums;
    float* sumY = skinSums + skinVertexCount;
    float* sumZ = skinSums + 2 * skinVertexCount;
    float* total = skinSums + 3 * skinVertexCount;
    for (int i = 0; i < count; i++)
        sumX[i] = sumY[i] = sumZ[i] = total[i] = 0.0f;
    for (int j = 0; j < skinBoneCount; j++) {
        if (skinWeights[j] != nullptr)                                           // a bone without weights adds nothing
            accumulateBone(count, skinWeights[j], skinMatrices[j]->matrix, vx, vy, vz, sumX, sumY, sumZ, total);
    }
    FloatArrayList* weightMap = m->boneWeights != nullptr ? m->boneWeights->getObject(0) : nullptr;
    const float* map = weightMap != nullptr ? weightMap->buffer : nullptr;
    int mapSize = weightMap != nullptr ? weightMap->size : 0;
    float* bx = m->boneX->buffer;
    float* by = m->boneY->buffer;
    float* bz = m->boneZ->buffer;
    for (int i = 0; i < count; i++) {
        bool atRest = i >= mapSize || map[i] == 0.0f || total[i] == 0.0f;
        bx[i] = atRest ? vx[i] : sumX[i];
        by[i] = atRest ? vy[i] : sumY[i];
        bz[i] = atRest ? vz[i] : sumZ[i];
    }
}
