// Bones and skinning of ObjectInstance, with weights worked out from the falloff
// formula: raw weight = weight-map value / d^(2^(falloff + 2)), capped at d^16.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "assets/FileLookup.h"
#include "assets/Mesh.h"
#include "core/DataFolder.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matrix4.h"
#include "scene/Bone3dMatrix.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "SceneTestSupport.h"
#include "scene/Motion.h"

using scenetest::stillMotion;

namespace {

struct Vertex {
    float x, y, z, weightMap;
};

// A scene with one skinned object (node 1) and its bones (one node each), built the
// way the scene assembly does: rest poses prepared, skin info, then bone chains.
struct SkinFixture {
    FileLookup files; // the lookup the loads below share
    ObjectArrayList<SceneNode> nodes;
    ObjectLinkedList<Mesh> meshes;
    ObjectInstance* object;
    Mesh* mesh;
    std::vector<ObjectInstance*> bones;

    explicit SkinFixture(const std::vector<Vertex>& vertices, bool withWeightMap = true) {
        SceneNode* node = new SceneNode(nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String("body"));
        object = node->addLwoObject(String("a/body.lwo"), true, node, DataFolder(), &files);
        object->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0), String("(unnamed)"));
        mesh = new Mesh(nullptr, DataFolder(), &files);
        meshes.addLast(mesh, String("body"));
        Mesh::Vertices positions;
        std::vector<float> map;
        for (const Vertex& v : vertices) {
            positions.x.push_back(v.x);
            positions.y.push_back(v.y);
            positions.z.push_back(v.z);
            map.push_back(v.weightMap);
        }
        mesh->setGeometry(Mesh::FORMAT_RENDER, positions, Mesh::Triangles());
        if (withWeightMap)
            mesh->setBoneWeights(map);
        object->lwoLoad(mesh);
    }

    // a bone resting at `rest` along +z with length 1, animated to `animated`, parent node
    // `parentNode` (1-based; 1 is the object)
    ObjectInstance* addBone(const char* name, const float rest[3], const float animated[3], int parentNode = 1,
                            int falloff = 0, ObjectInstance* owner = nullptr) {
        SceneNode* node = new SceneNode(nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String(name));
        ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, nullptr, nullptr, false, node);
        Motion* motion = stillMotion(animated[0], animated[1], animated[2], 0, 0, 0);
        motion->sceneParentIndex = parentNode;
        bone->addMotion3d(motion, String("(unnamed)"));
        bone->boneState->restX = rest[0];
        bone->boneState->restY = rest[1];
        bone->boneState->restZ = rest[2];
        bone->boneState->restLength = 1.0f;
        bone->boneState->falloffType = falloff;
        bone->boneState->boneOwner = owner != nullptr ? owner : object;
        node->addBoneObject(String(name), bone);
        bones.push_back(bone);
        return bone;
    }

    // what the scene assembly does after loading, then one drawing's bone update
    void prepare() {
        for (ObjectInstance* bone : bones) {
            bone->sceneNodes = &nodes;
            bone->prepareBoneRestPose();
        }
        for (int i = 0; i < nodes.getSize(); i++)
            nodes.getObject(i)->createBones();
    }

    void skin() {
        object->updateBoneMatrix();
        object->handleBones();
    }

    void expectBoneVertex(int i, float x, float y, float z) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(x, mesh->boneVertices().x[i], 1e-5f);
        EXPECT_NEAR(y, mesh->boneVertices().y[i], 1e-5f);
        EXPECT_NEAR(z, mesh->boneVertices().z[i], 1e-5f);
    }
};

const float kOrigin[3] = {0, 0, 0};

} // namespace

TEST(Bones, oneBoneMovesWeightedVerticesExactlyWithIt) {
    SkinFixture f({{1, 0, 0, 1}, {2, 3, 4, 0.5f}, {2, 0, 0, 0}, {0, 0, 0.5f, 1}});
    const float moved[3] = {5, 0, 0};
    f.addBone("b", kOrigin, moved);
    f.prepare();
    f.skin();
    f.expectBoneVertex(0, 6, 0, 0); // normalised weight 1
    f.expectBoneVertex(1, 7, 3, 4);
    f.expectBoneVertex(2, 2, 0, 0); // weight map 0: never moves
    // on the bone's segment: raw weight 0; mended: stays at rest instead of the origin
    f.expectBoneVertex(3, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(0.0f, f.bones[0]->boneState->rawWeights.at(3));
}

TEST(Bones, restTransformAndTipComeFromTheRestPose) {
    SkinFixture f({{0, 0, 0, 1}});
    const float rest[3] = {1, 2, 3};
    ObjectInstance* bone = f.addBone("b", rest, rest);
    f.prepare();
    EXPECT_FLOAT_EQ(1.0f, bone->boneState->boneBase[0]);
    EXPECT_FLOAT_EQ(3.0f, bone->boneState->boneBase[2]);
    EXPECT_FLOAT_EQ(4.0f, bone->boneState->boneTip[2]); // restLength along z
    EXPECT_FLOAT_EQ(-1.0f, bone->boneState->inverseRest[3][0]);
    EXPECT_FLOAT_EQ(-2.0f, bone->boneState->inverseRest[3][1]);
    EXPECT_EQ(1, bone->boneState->boneChainLength); // parent is the object
    f.skin();
    f.expectBoneVertex(0, 0, 0, 0); // at rest: unchanged
}

TEST(Bones, falloffPowersFollowTheFalloffType) {
    struct Case {
        int falloff;
        double raw;
        const char* why;
    };
    const Case cases[] = {
        {0, 1.0 / 16.0, "type 0: 1/d^4 at d = 2"},
        {1, 1.0 / 256.0, "type 1: 1/d^8"},
        {2, 1.0 / 65536.0, "type 2: 1/d^16"},
        {7, 1.0 / 65536.0, "higher types stay at 1/d^16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SkinFixture f({{2, 0, 0.5f, 1}, {0, 2, -2, 0.5f}}); // d = 2 from the segment
        f.addBone("b", kOrigin, kOrigin, 1, c.falloff);
        f.prepare();
        const std::vector<float>& raw = f.bones[0]->boneState->rawWeights;
        EXPECT_FLOAT_EQ(static_cast<float>(c.raw), raw.at(0));
        // beyond the tip end: distance to the end point (0,0,0) is sqrt(8)
        double beyond = 0.5 / std::pow(8.0, std::pow(2.0, std::min(c.falloff + 2, 4)) / 2);
        EXPECT_NEAR(beyond, raw.at(1), beyond * 1e-5);
    }
}

TEST(Bones, weightsAreNormalisedOverTheObjectsBones) {
    SkinFixture f({{1, 0, 0.5f, 1}});
    const float restB[3] = {3, 0, 0};
    f.addBone("a", kOrigin, kOrigin); // d = 1: raw 1
    f.addBone("b", restB, restB);     // d = 2: raw 1/16
    f.prepare();
    EXPECT_FLOAT_EQ(16.0f / 17.0f, f.bones[0]->boneState->weights.at(0));
    EXPECT_FLOAT_EQ(1.0f / 17.0f, f.bones[1]->boneState->weights.at(0));
    EXPECT_EQ(2u, f.object->skin->matrices.size());
    // moving only bone b by (17, 0, 0) moves the vertex by its weight share: 1
    f.bones[1]->motion->empty(0, 20.0f);
    f.skin();
    f.expectBoneVertex(0, 2, 0, 0.5f);
}

// Mended: the falloff powers overflowed float (inf / inf = NaN after normalisation).
TEST(Bones, extremeDistancesGiveFiniteWeights) {
    SkinFixture f({{0.001f, 0, 0.5f, 1}, {1000, 0, 0.5f, 1}, {0.0005f, 0, 0.5f, 1}});
    f.addBone("a", kOrigin, kOrigin, 1, 2);
    const float restB[3] = {0.0015f, 0, 0};
    f.addBone("b", restB, restB, 1, 2);
    f.prepare();
    for (ObjectInstance* bone : f.bones)
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(std::isfinite(bone->boneState->rawWeights.at(i)));
            EXPECT_TRUE(std::isfinite(bone->boneState->weights.at(i)));
        }
    // 1/0.001^16 and 1/0.0005^16 both exceed float: clamped, they share the vertex equally
    EXPECT_FLOAT_EQ(FLT_MAX, f.bones[0]->boneState->rawWeights.at(0));
    EXPECT_FLOAT_EQ(0.5f, f.bones[0]->boneState->weights.at(2));
    f.skin();
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(std::isfinite(f.mesh->boneVertices().x[i]));
}

// Mended: a mesh without a weight map left the bone arrays unwritten while the drawing read them.
TEST(Bones, meshWithoutWeightMapDrawsItsRestPositions) {
    SkinFixture f({{1, 2, 3, 1}, {4, 5, 6, 1}}, false);
    const float moved[3] = {5, 0, 0};
    f.addBone("b", kOrigin, moved);
    f.prepare();
    ASSERT_TRUE(f.object->isSkinned());
    f.skin();
    f.expectBoneVertex(0, 1, 2, 3);
    f.expectBoneVertex(1, 4, 5, 6);
}

TEST(Bones, chainHoldsOnlyBonesOfTheSameMesh) {
    FileLookup files;
    SkinFixture f({{0, 0, 0, 1}});
    ObjectInstance* upper = f.addBone("upper", kOrigin, kOrigin); // node 2
    // a bone of another object between upper and lower in the hierarchy
    ObjectInstance* otherObject =
        new ObjectInstance(ObjectInstance::KIND_OBJECT, nullptr, nullptr, false, nullptr);
    Mesh otherMesh(nullptr, DataFolder(), &files);
    Mesh::Vertices oneVertex;
    oneVertex.assign(1);
    otherMesh.setGeometry(Mesh::FORMAT_COLLISION, oneVertex, Mesh::Triangles());
    otherObject->lwoLoad(&otherMesh);
    ObjectInstance* foreign = f.addBone("foreign", kOrigin, kOrigin, 2, 0, otherObject); // node 3
    const float lowerRest[3] = {0, 0, 1};
    const float lowerAnimated[3] = {0, 0, 1};
    ObjectInstance* lower = f.addBone("lower", lowerRest, lowerAnimated, 3); // node 4, under foreign
    f.prepare();
    ASSERT_EQ(2, lower->boneState->boneChainLength);
    EXPECT_EQ(lower, lower->boneState->boneChain[0]);
    EXPECT_EQ(upper, lower->boneState->boneChain[1]);
    EXPECT_EQ(1, foreign->boneState->boneChainLength);
    // moving upper moves lower's animated transform with it
    upper->motion->empty(0, 3.0f);
    f.skin();
    EXPECT_NEAR(3.0f, lower->worldMatrix[3][0], 1e-6f);
    EXPECT_NEAR(1.0f, lower->worldMatrix[3][2], 1e-6f);
    delete otherObject;
}

// Mended: a bone hierarchy that loops back must not be walked forever.
TEST(Bones, cyclicBoneParentsEndTheWalk) {
    SkinFixture f({{0, 0, 0, 1}});
    ObjectInstance* a = f.addBone("a", kOrigin, kOrigin, 3);        // node 2 under node 3
    ObjectInstance* b = f.addBone("b", kOrigin, kOrigin, 2);        // node 3 under node 2
    ObjectInstance* lost = f.addBone("lost", kOrigin, kOrigin, 17); // no node 17
    f.prepare();
    EXPECT_LE(a->boneState->boneChainLength, 2);
    EXPECT_LE(b->boneState->boneChainLength, 2);
    EXPECT_EQ(1, lost->boneState->boneChainLength);
    f.skin();
}

TEST(Bones, objectWithoutBonesSkipsSkinning) {
    SkinFixture f({{1, 2, 3, 1}});
    f.prepare();
    EXPECT_FALSE(f.object->isSkinned());
    f.mesh->boneVertices().x[0] = -7.0f;
    f.skin();
    EXPECT_FLOAT_EQ(-7.0f, f.mesh->boneVertices().x[0]);
}

TEST(Bones, parentPreparedLaterIsLeftOutOfTheRestChainOnly) {
    SkinFixture f({{0, 0, 0, 1}});
    const float childRest[3] = {0, 0, 1};
    ObjectInstance* child = f.addBone("child", childRest, childRest, 3); // node 2, parent node 3
    const float parentRest[3] = {2, 0, 0};
    ObjectInstance* parent = f.addBone("parent", parentRest, parentRest, 1); // node 3, prepared later
    f.prepare();
    // rest: the parent was not prepared yet, so the child's rest transform is its own pose
    EXPECT_FLOAT_EQ(0.0f, child->boneState->boneBase[0]);
    EXPECT_FLOAT_EQ(1.0f, child->boneState->boneBase[2]);
    // animated: the chain built afterwards includes the parent
    ASSERT_EQ(2, child->boneState->boneChainLength);
    EXPECT_EQ(parent, child->boneState->boneChain[1]);
    f.skin();
    EXPECT_FLOAT_EQ(2.0f, child->worldMatrix[3][0]);
}

// The blend runs bone by bone in blocks of four plus a tail; every vertex must get
// exactly the per-vertex sum over its bones in bone order.
TEST(Bones, blendEqualsThePerVertexSumInBoneOrder) {
    std::vector<Vertex> vertices;
    for (int i = 0; i < 7; i++)
        vertices.push_back({0.3f * i, 1.0f - 0.2f * i, 0.25f + 0.1f * i, i == 3 ? 0.0f : 1.0f});
    SkinFixture f(vertices);
    const float restA[3] = {0, 0, 0}, movedA[3] = {1, 2, 3};
    const float restB[3] = {1, 0, 0}, movedB[3] = {1, -1, 0.5f};
    const float restC[3] = {0, 1, 0}, movedC[3] = {-2, 1, 0};
    f.addBone("a", restA, movedA);
    f.addBone("b", restB, movedB);
    f.addBone("c", restC, movedC);
    f.prepare();
    f.skin();
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        float p[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
        float sum[3] = {0, 0, 0};
        for (int j = 0; j < 3; j++) {
            float w = f.bones[j]->boneState->weights.at(i);
            const float(*m)[4] = f.object->skin->matrices.at(static_cast<size_t>(j)).matrix;
            for (int k = 0; k < 3; k++)
                sum[k] += w * (p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k]);
        }
        const float* expected = vertices[i].weightMap == 0.0f ? p : sum;
        EXPECT_EQ(expected[0], f.mesh->boneVertices().x[i]);
        EXPECT_EQ(expected[1], f.mesh->boneVertices().y[i]);
        EXPECT_EQ(expected[2], f.mesh->boneVertices().z[i]);
    }
}

namespace {

// The chain walk as every bone once made it for itself: up through the scene's node
// roots, keeping the bones of the same mesh, ending at the top, at a missing node, at
// a loop of other items (after one step per node) and at a bone met twice.
std::vector<ObjectInstance*> referenceChain(ObjectInstance* bone, ObjectArrayList<SceneNode>* nodes) {
    std::vector<ObjectInstance*> chain{bone};
    ObjectInstance* element = bone;
    for (int step = 0; step < nodes->getSize(); step++) {
        const int index = element->motion != nullptr ? element->motion->sceneParentIndex : -1;
        SceneNode* node = index != -1 ? nodes->getObject(index - 1) : nullptr;
        ObjectInstance* parent = node != nullptr ? node->root : nullptr;
        if (parent == nullptr || std::find(chain.begin(), chain.end(), parent) != chain.end())
            break;
        if (parent->kind == ObjectInstance::KIND_BONE && bone->boneState->boneMesh != nullptr &&
            parent->boneState->boneMesh == bone->boneState->boneMesh)
            chain.push_back(parent);
        element = parent;
    }
    return chain;
}

// Each element's pose (rest or animated), then the products from the top down.
void referenceProducts(const std::vector<ObjectInstance*>& chain, bool rest) {
    for (size_t k = chain.size(); k-- > 0;) {
        if (rest)
            chain[k]->initMatrixForPreCalcBones();
        else
            chain[k]->startMotion();
        chain[k]->composeWorldMatrix();
    }
    for (size_t k = chain.size() - 1; k-- > 0;)
        chain[k]->calculateBoneParent(chain[k + 1], chain[k]);
}

void expectSameMatrix(const float a[4][4], const float b[4][4], const char* what, int bone) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            ASSERT_EQ(a[r][c], b[r][c]) << what << " of bone " << bone << " at " << r << "," << c;
}

} // namespace

// Bones share the products of the chain above them (one product per bone and frame);
// the rest transforms and skinning matrices must be bit for bit those of every bone
// multiplying its own whole chain: along a fork, past a bone of another mesh, with a
// bone prepared before its parent (whose rest chain leaves the parent out), and in a
// loop, which keeps the bone-by-bone products.
TEST(Bones, sharedChainProductsEqualEachBoneWalkingItsOwnChain) {
    FileLookup files;
    SkinFixture f({{0, 0, 0, 1}, {1, 2, 3, 1}, {-2, 1, 4, 1}});
    ObjectInstance* otherObject =
        new ObjectInstance(ObjectInstance::KIND_OBJECT, nullptr, nullptr, false, nullptr);
    Mesh otherMesh(nullptr, DataFolder(), &files);
    Mesh::Vertices oneVertex;
    oneVertex.assign(1);
    otherMesh.setGeometry(Mesh::FORMAT_COLLISION, oneVertex, Mesh::Triangles());
    otherObject->lwoLoad(&otherMesh);
    struct Spec {
        const char* name;
        int parentNode;
        ObjectInstance* owner;
    };
    const Spec specs[] = {
        {"top", 1, nullptr},                                    // node 2, below the object
        {"arm", 2, nullptr},                                    // node 3
        {"hand", 3, nullptr},                                   // node 4
        {"thumb", 3, nullptr},                                  // node 5: a fork below arm
        {"foreign", 5, otherObject},                            // node 6: another mesh's bone
        {"tip", 6, nullptr},                                    // node 7, past the foreign bone
        {"early", 9, nullptr},                                  // node 8, prepared before its parent
        {"late", 4, nullptr},                                   // node 9
        {"loopA", 11, nullptr},                                 // node 10 and 11 parent each other
        {"loopB", 10, nullptr},      {"intoLoop", 10, nullptr}, // node 12, below the loop
    };
    int n = 0;
    for (const Spec& spec : specs) {
        const float rest[3] = {0.5f * n, 1.0f - 0.25f * n, 0.75f};
        const float animated[3] = {0.3f * n, -0.2f * n, 1.0f + 0.1f * n};
        ObjectInstance* bone = f.addBone(spec.name, rest, animated, spec.parentNode, 0, spec.owner);
        bone->boneState->restHeading = 10.0f * n;
        bone->boneState->restPitch = -7.0f * n;
        bone->boneState->restBank = 3.0f * n;
        bone->motion->empty(3, 20.0f + 5.0f * n);
        bone->motion->empty(4, -15.0f * n);
        bone->motion->empty(5, 4.0f * n);
        n++;
    }
    // rest: each bone's transform as its own chain gives it when it is prepared
    std::vector<std::vector<float>> restInverse;
    for (ObjectInstance* bone : f.bones) {
        bone->sceneNodes = &f.nodes;
        bone->prepareBoneRestPose();
        float expected[4][4];
        referenceProducts(referenceChain(bone, &f.nodes), true);
        std::copy(&bone->worldMatrix[0][0], &bone->worldMatrix[0][0] + 16, &expected[0][0]);
        Matrix4::inverse4x4Matrix(expected);
        expectSameMatrix(expected, bone->boneState->inverseRest, "rest inverse", static_cast<int>(&bone - &f.bones[0]));
    }
    for (int i = 0; i < f.nodes.getSize(); i++)
        f.nodes.getObject(i)->createBones();
    ASSERT_EQ(4, f.bones[5]->boneState->boneChainLength); // tip, thumb, arm, top
    EXPECT_EQ(f.bones[3], f.bones[5]->boneState->boneChain[1]);
    ASSERT_EQ(5, f.bones[6]->boneState->boneChainLength); // early, late, hand, arm, top
    EXPECT_EQ(f.bones[7], f.bones[6]->boneState->boneChain[1]);

    for (int frame = 0; frame < 2; frame++) {
        f.object->updateBoneMatrix();
        std::vector<std::vector<float>> skin;
        for (size_t j = 0; j < f.object->skin->matrices.size(); j++) {
            const float* m = &f.object->skin->matrices[j].matrix[0][0];
            skin.emplace_back(m, m + 16);
        }
        // every bone on its own, in the same order
        for (size_t j = 0; j < f.object->skin->matrices.size(); j++) {
            ObjectInstance* bone = f.object->skin->bones[j];
            std::vector<ObjectInstance*> chain;
            for (int k = 0; k < bone->boneState->boneChainLength; k++)
                chain.push_back(bone->boneState->boneChain[k]);
            referenceProducts(chain, false);
            float expected[4][4];
            Matrix4::mul4x4MatrixParent(bone->boneState->inverseRest, bone->worldMatrix, expected);
            float got[4][4];
            std::copy(skin[j].begin(), skin[j].end(), &got[0][0]);
            expectSameMatrix(expected, got, "skinning matrix", static_cast<int>(j));
        }
        for (ObjectInstance* bone : f.bones)
            bone->motion->empty(0, 1.5f + frame);
    }
    // the chains the links give are the chains the walk gives
    for (ObjectInstance* bone : f.bones) {
        const std::vector<ObjectInstance*> walked = referenceChain(bone, &f.nodes);
        ASSERT_EQ(static_cast<int>(walked.size()), bone->boneState->boneChainLength) << bone->name.getBuffer();
        for (int k = 0; k < bone->boneState->boneChainLength; k++)
            EXPECT_EQ(walked[static_cast<size_t>(k)], bone->boneState->boneChain[k])
                << bone->name.getBuffer() << " " << k;
    }
    f.skin();
    delete otherObject;
}
