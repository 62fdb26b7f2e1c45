// Bones and skinning of ObjectInstance: rest transforms, distance weights, the
// animated bone chains and the per-frame vertex blend.

#include "scene/ObjectInstance.h"

#include <algorithm>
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
#include "scene/Motion.h"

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

ObjectInstance* BoneChain::operator[](int k) const {
    ObjectInstance* element = bone;
    for (int i = 0; i < k && element != nullptr && element->boneState != nullptr; i++)
        element = element->boneState->boneChainNext;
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
    return element->kind == KIND_BONE && boneState->boneMesh != nullptr &&
           element->boneState->boneMesh == boneState->boneMesh;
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
        boneState->missingChainNode = boneState->missingChainNode || missing;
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
    boneState->missingChainNode = boneState->missingChainNode || missing;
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
    const int now = boneState->boneMesh != nullptr ? boneState->boneMesh->getPreparedBones() : 0;
    const bool onlyThisSince = boneState->boneMesh != nullptr && boneState->boneMeshStamp == now;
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
            rest ? parent->boneState->restChainKept && (parent->boneState->restChainStamp == now ||
                                                        (onlyThisSince && parent->boneState->restChainStamp == now - 1))
                 : parent->boneState->boneChainStamp == now && parent->boneState->boneChainLength > 0 &&
                       !parent->boneState->boneChainLoops;
        if (kept) {
            *reached = parent;
            return true;
        }
        pending->push_back(parent);
    }
    return false;
}

void ObjectInstance::makeReserveTreeListBone() {
    if (boneState == nullptr)
        return;
    std::vector<ObjectInstance*> chain;
    boneState->missingChainNode = false;
    boneState->boneChain.bone = this;
    if (boneState->boneMesh == nullptr) {
        // no bone shares a mesh it has not taken: the chain is the bone alone
        boneState->boneChainNext = nullptr;
        boneState->boneChainLength = 1;
        boneState->boneChainLoops = false;
        boneState->boneChainStamp = 0;
        return;
    }
    ObjectInstance* reached = nullptr;
    bool missing = false;
    if (collectUncachedChain(false, &chain, &reached, &missing)) {
        // no loop: from the top down, each bone's chain is itself and the chain above it
        boneState->missingChainNode = missing;
        ObjectInstance* above = reached;
        for (size_t k = chain.size(); k-- > 0;) {
            ObjectInstance* e = chain[k];
            e->boneState->boneChainNext = above;
            e->boneState->boneChainLength = above != nullptr ? above->boneState->boneChainLength + 1 : 1;
            e->boneState->boneChainLoops = false;
            e->boneState->boneChainStamp = boneState->boneMesh->getPreparedBones();
            above = e;
        }
        return;
    }
    bool loops = false;
    boneState->missingChainNode = false;
    boneState->boneChainLength = collectBoneChain(&chain, &loops);
    // every bone of the chain learns its next bone up: the same answer its own walk gives
    for (int k = 0; k + 1 < boneState->boneChainLength; k++)
        chain[static_cast<size_t>(k)]->boneState->boneChainNext = chain[static_cast<size_t>(k) + 1];
    if (!loops)
        chain.back()->boneState->boneChainNext = nullptr;
    boneState->boneChainLoops = loops;
    boneState->boneChainStamp = 0;
}

void ObjectInstance::addBone(ObjectInstance* bone) {
    if (bone == nullptr || bone->boneState == nullptr)
        return;
    if (skin == nullptr)
        skin.reset(new SkinState());
    skin->bones.push_back(bone);
}

void ObjectInstance::calculateBoneParent(ObjectInstance* parent, ObjectInstance* child) {
    Matrix4::mul4x4MatrixParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

void ObjectInstance::initMatrixForPreCalcBones() {
    if (kind != KIND_BONE) {
        startMotion();
        return;
    }
    const BoneState& rest = *boneState;
    setPose(rest.restHeading, rest.restPitch, rest.restBank, 0.0f, 0.0f, 0.0f, rest.restX, rest.restY, rest.restZ);
}

void ObjectInstance::preCalcBone(bool rest) {
    if (boneState == nullptr || (sceneNodes == nullptr && siblings == nullptr))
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
    boneState->restChainKept = true;
    Matrix4::copy4x4Matrix(worldMatrix, boneState->restChainWorld);
    boneState->restChainLength = length;
    boneState->restChainStamp = boneState->boneMesh != nullptr ? boneState->boneMesh->getPreparedBones() : 0;
}

// Rest chain: every element's rest pose, multiplied from the top of the chain down,
// leaves this bone's rest transform (object space) in worldMatrix. Bones are prepared
// one after another and a chain grows as the bones above it are prepared, so each
// bone keeps the rest transform its chain gave it, with the count of bones prepared
// then: a chain without loops starts from the first bone above whose transform is
// still that of its chain, and the bones passed on the way get theirs anew.
void ObjectInstance::preCalcBoneScene() {
    if (boneState == nullptr)
        return;
    std::vector<ObjectInstance*> chain;
    boneState->missingChainNode = false;
    ObjectInstance* reached = nullptr;
    bool missing = false;
    if (boneState->boneMesh != nullptr && collectUncachedChain(true, &chain, &reached, &missing)) {
        if (missing) {
            boneState->missingChainNode = true;
            return;
        }
        ObjectInstance* above = reached;
        for (size_t k = chain.size(); k-- > 0;) {
            ObjectInstance* e = chain[k];
            e->initMatrixForPreCalcBones();
            e->composeWorldMatrix();
            if (above != nullptr)
                Matrix4::mul4x4MatrixParent(e->worldMatrix, above->boneState->restChainWorld, e->worldMatrix);
            e->keepRestChainWorld(above != nullptr ? above->boneState->restChainLength + 1 : 1);
            above = e;
        }
        return;
    }
    bool loops = false;
    const int count = collectBoneChain(&chain, &loops);
    if (boneState->missingChainNode)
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
    if (boneState == nullptr || boneState->boneChain.bone == nullptr)
        return;
    std::vector<ObjectInstance*> chain;
    chain.reserve(static_cast<size_t>(boneState->boneChainLength));
    for (ObjectInstance* e = this; e != nullptr && static_cast<int>(chain.size()) < boneState->boneChainLength;
         e = e->boneState->boneChainNext)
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
    if (boneState == nullptr || boneState->boneChain.bone == nullptr)
        return;
    if (boneState->boneChainLoops) {
        reserveTreeBone();
        return;
    }
    // the bones up to the first one already done (or the top), nearest first
    std::vector<ObjectInstance*> pending;
    ObjectInstance* done = nullptr;
    for (ObjectInstance* e = this; e != nullptr; e = e->boneState->boneChainNext) {
        if (e->boneState->boneUpdateBy == object && e->boneState->boneUpdateRound == round) {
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
        e->boneState->boneUpdateBy = object;
        e->boneState->boneUpdateRound = round;
        above = e;
    }
}

// ---------------------------------------------------------------------------
// Rest pose and weights

void ObjectInstance::prepareBoneRestPose() {
    if (boneState == nullptr || boneState->boneOwner == nullptr || boneState->prepared)
        return;
    Mesh* ownerMesh = boneState->boneOwner->mesh;
    if (ownerMesh == nullptr ||
        (ownerMesh->getFormat() != Mesh::FORMAT_COLLISION && ownerMesh->getFormat() != Mesh::FORMAT_RENDER))
        return; // no mesh file was read
    BoneState& bone = *boneState;
    bone.prepared = true;
    bone.boneMesh = ownerMesh;
    bone.boneMeshStamp = ownerMesh->addPreparedBone(); // the mesh's kept chains may grow
    preCalcBone(true);
    createBoneInverseMatrixForPreCalc();
    const Mesh::Vertices& rest = ownerMesh->getVertices();
    bone.restVertexX = rest.x;
    bone.restVertexY = rest.y;
    bone.restVertexZ = rest.z;
    boneCalcWithBoneWeight(ownerMesh);
    bone.boneOwner->addBone(this);
}

// Base = the rest transform's origin; tip = restLength along the bone's own z axis,
// that is the translation of T(0, 0, restLength) * R.
void ObjectInstance::createBoneInverseMatrixForPreCalc() {
    if (boneState == nullptr)
        return;
    float along[4][4];
    float tip[4][4];
    Matrix4::clear4x4Matrix(along);
    along[3][2] = boneState->restLength;
    Matrix4::mul4x4Matrix(along, worldMatrix, tip);
    for (int j = 0; j < 3; j++) {
        boneState->boneBase[j] = worldMatrix[3][j];
        boneState->boneTip[j] = tip[3][j];
    }
    Matrix4::copy4x4Matrix(worldMatrix, boneState->inverseRest);
    Matrix4::inverse4x4Matrix(boneState->inverseRest); // singular: stays R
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
// segment (d = 0) gets 0. Computed in double. A mesh without a weight map gives no
// weights.
void ObjectInstance::boneCalcWithBoneWeight(Mesh* mesh) {
    if (boneState == nullptr || mesh == nullptr || !mesh->hasBoneWeights())
        return;
    const std::vector<float>& weightMap = mesh->getBoneWeights();
    BoneState& bone = *boneState;
    const size_t count = std::min({bone.restVertexX.size(), bone.restVertexY.size(), bone.restVertexZ.size()});
    const int squarings = bone.falloffType + 2 < 4 ? bone.falloffType + 2 : 4;
    bone.weighted = true;
    bone.rawWeights.assign(count, 0.0f);
    for (size_t i = 0; i < count; i++) {
        double distance = Math3d::distanceFromLine(bone.restVertexX[i], bone.restVertexY[i], bone.restVertexZ[i],
                                                   bone.boneBase[0], bone.boneBase[1], bone.boneBase[2],
                                                   bone.boneTip[0], bone.boneTip[1], bone.boneTip[2]);
        double power = distance;
        for (int k = 0; k < squarings; k++)
            power *= power;
        double inverse = power == 0.0 ? 0.0 : 1.0 / power;
        const float mapped = i < weightMap.size() ? weightMap[i] : 0.0f;
        bone.rawWeights[i] = storeWeight(mapped * inverse);
    }
}

// weight_b[i] = raw_b[i] / sum over the object's bones of raw_c[i], in double; a
// vertex whose raw weights are all 0 keeps weights 0. A bone without weights has
// none afterwards either.
void ObjectInstance::normaliseBoneWeights() {
    if (skin == nullptr || skin->bones.empty())
        return;
    size_t count = 0;
    for (ObjectInstance* bone : skin->bones) {
        BoneState& state = *bone->boneState;
        state.weights.assign(state.weighted ? state.rawWeights.size() : 0, 0.0f);
        count = std::max(count, state.weights.size());
    }
    for (size_t i = 0; i < count; i++) {
        double sum = 0.0;
        for (ObjectInstance* bone : skin->bones) {
            const std::vector<float>& raw = bone->boneState->rawWeights;
            if (bone->boneState->weighted && i < raw.size())
                sum += raw[i];
        }
        for (ObjectInstance* bone : skin->bones) {
            BoneState& state = *bone->boneState;
            if (i >= state.weights.size())
                continue;
            double raw = state.rawWeights[i];
            state.weights[i] = raw == 0.0 || sum == 0.0 ? 0.0f : storeWeight(raw / sum);
        }
    }
}

void ObjectInstance::createBoneSkinInfo() {
    if (skin == nullptr || skin->bones.empty() || mesh == nullptr)
        return;
    normaliseBoneWeights();
    initBones();
}

bool ObjectInstance::isSkinned() const {
    return skin != nullptr && !skin->matrices.empty();
}

// One skinning matrix per bone, each bone's weights and the blend's accumulators,
// so that the per-frame blend walks arrays.
void ObjectInstance::initBones() {
    if (skin == nullptr)
        return;
    SkinState& state = *skin;
    const size_t boneCount = state.bones.size();
    const int vertexCount = mesh != nullptr ? mesh->getVertexCount() : 0;
    state.matrices.assign(boneCount, Bone3dMatrix());
    state.weights.assign(boneCount, nullptr);
    for (size_t j = 0; j < boneCount; j++) {
        const BoneState& bone = *state.bones[j]->boneState;
        // a weight array shorter than the mesh would be read past its end: such a bone moves nothing
        if (bone.weighted && static_cast<int>(bone.weights.size()) >= vertexCount)
            state.weights[j] = bone.weights.data();
    }
    state.vertexCount = boneCount > 0 ? vertexCount : 0;
    state.sums.assign(boneCount > 0 ? 4 * static_cast<size_t>(vertexCount > 0 ? vertexCount : 1) : 0, 0.0f);
}

// ---------------------------------------------------------------------------
// Per frame

void ObjectInstance::updateBoneMatrix() {
    if (skin == nullptr)
        return;
    const unsigned round = ++skin->updateRounds;
    for (size_t j = 0; j < skin->matrices.size(); j++) {
        ObjectInstance* bone = skin->bones[j];
        if (bone->sceneNodes != nullptr || bone->siblings != nullptr)
            bone->updateBoneChainWorld(this, round);
        Matrix4::mul4x4MatrixParent(bone->boneState->inverseRest, bone->worldMatrix, skin->matrices[j].matrix);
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
    if (mesh == nullptr || !isSkinned() || skin->sums.empty())
        return;
    SkinState& state = *skin;
    const Mesh::Vertices& rest = mesh->getVertices();
    Mesh::Vertices& deformed = mesh->boneVertices(); // sized by the mesh: empty unless it is drawn
    int count = state.vertexCount;
    count = rest.count() < count ? rest.count() : count;
    count = deformed.count() < count ? deformed.count() : count;
    if (count == 0)
        return;
    const float* vx = rest.x.data();
    const float* vy = rest.y.data();
    const float* vz = rest.z.data();
    float* sumX = state.sums.data();
    float* sumY = sumX + state.vertexCount;
    float* sumZ = sumX + 2 * state.vertexCount;
    float* total = sumX + 3 * state.vertexCount;
    for (int i = 0; i < count; i++)
        sumX[i] = sumY[i] = sumZ[i] = total[i] = 0.0f;
    for (size_t j = 0; j < state.matrices.size(); j++) {
        if (state.weights[j] != nullptr) // a bone without weights adds nothing
            accumulateBone(count, state.weights[j], state.matrices[j].matrix, vx, vy, vz, sumX, sumY, sumZ, total);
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
