// Bones and skinning of EngineObject3d, with weights worked out from the falloff
// formula: raw weight = weight-map value / d^(2^(falloff + 2)), capped at d^16.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "assets/LwoLoader.h"
#include "core/FloatArrayList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "scene/Bone3dMatrix.h"
#include "scene/EngineObject3d.h"
#include "scene/Object3d.h"
#include "SceneTestSupport.h"
#include "scene/SplineOrLinearHandler.h"

using scenetest::stillMotion;

namespace {

struct Vertex { float x, y, z, weightMap; };

// A scene with one skinned object (node 1) and its bones (one node each), built the
// way the scene assembly does: rest poses prepared, skin info, then bone chains.
struct SkinFixture {
    ObjectArrayList<Object3d> nodes;
    ObjectLinkedList<LwoLoader> meshes;
    EngineObject3d* object;
    LwoLoader* mesh;
    std::vector<EngineObject3d*> bones;

    explicit SkinFixture(const std::vector<Vertex>& vertices, bool withWeightMap = true) {
        Object3d* node = new Object3d(nullptr, nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String("body"));
        object = node->addLwoObject(String("a/body.lwo"), true, String(""), node);
        object->addMotion3d(stillMotion(0, 0, 0, 0, 0, 0), String("(unnamed)"));
        mesh = new LwoLoader(nullptr, nullptr, nullptr);
        meshes.addLast(mesh, String("body"));
        int count = static_cast<int>(vertices.size());
        FloatArrayList** arrays[] = {&mesh->vertexX, &mesh->vertexY, &mesh->vertexZ,
                                     &mesh->boneX, &mesh->boneY, &mesh->boneZ};
        for (FloatArrayList** array : arrays)
            *array = new FloatArrayList(count);
        FloatArrayList* map = new FloatArrayList(count);
        for (int i = 0; i < count; i++) {
            mesh->vertexX->setFloat(vertices[i].x, i);
            mesh->vertexY->setFloat(vertices[i].y, i);
            mesh->vertexZ->setFloat(vertices[i].z, i);
            map->setFloat(vertices[i].weightMap, i);
        }
        if (withWeightMap) {
            mesh->boneWeights = new ObjectLinkedList<FloatArrayList>();
            mesh->boneWeights->addLast(map, String("0"));
        } else {
            delete map;
        }
        object->lwoLoad(mesh);
    }

    // a bone resting at `rest` along +z with length 1, animated to `animated`, parent node
    // `parentNode` (1-based; 1 is the object)
    EngineObject3d* addBone(const char* name, const float rest[3], const float animated[3], int parentNode = 1,
                            int falloff = 0, EngineObject3d* owner = nullptr) {
        Object3d* node = new Object3d(nullptr, nullptr, nullptr, &meshes, &nodes);
        nodes.addLast(node, String(name));
        EngineObject3d* bone = new EngineObject3d(EngineObject3d::KIND_BONE, nullptr, nullptr, &meshes, nullptr,
                                                  nullptr, false, 0, 0, 0, 0, 0, 0, node);
        SplineOrLinearHandler* motion = stillMotion(animated[0], animated[1], animated[2], 0, 0, 0);
        motion->sceneParentIndex = parentNode;
        bone->addMotion3d(motion, String("(unnamed)"));
        bone->restX = rest[0];
        bone->restY = rest[1];
        bone->restZ = rest[2];
        bone->restLength = 1.0f;
        bone->falloffType = falloff;
        bone->boneOwner = owner != nullptr ? owner : object;
        node->addBoneObject(String(name), String(""), bone);
        bones.push_back(bone);
        return bone;
    }

    // what the scene assembly does after loading, then one drawing's bone update
    void prepare() {
        for (EngineObject3d* bone : bones) {
            bone->sceneNodes = &nodes;
            bone->preCalcBoneRestPostion();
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
        EXPECT_NEAR(x, mesh->boneX->getFloat(i), 1e-5f);
        EXPECT_NEAR(y, mesh->boneY->getFloat(i), 1e-5f);
        EXPECT_NEAR(z, mesh->boneZ->getFloat(i), 1e-5f);
    }
};

const float kOrigin[3] = {0, 0, 0};

}  // namespace

TEST(Bones, oneBoneMovesWeightedVerticesExactlyWithIt) {
    SkinFixture f({{1, 0, 0, 1}, {2, 3, 4, 0.5f}, {2, 0, 0, 0}, {0, 0, 0.5f, 1}});
    const float moved[3] = {5, 0, 0};
    f.addBone("b", kOrigin, moved);
    f.prepare();
    f.skin();
    f.expectBoneVertex(0, 6, 0, 0);                                              // normalised weight 1
    f.expectBoneVertex(1, 7, 3, 4);
    f.expectBoneVertex(2, 2, 0, 0);                                              // weight map 0: never moves
    // on the bone's segment: raw weight 0; mended: stays at rest instead of the origin
    f.expectBoneVertex(3, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(0.0f, f.bones[0]->rawWeights->getObject(0)->getFloat(3));
}

TEST(Bones, restTransformAndTipComeFromTheRestPose) {
    SkinFixture f({{0, 0, 0, 1}});
    const float rest[3] = {1, 2, 3};
    EngineObject3d* bone = f.addBone("b", rest, rest);
    f.prepare();
    EXPECT_FLOAT_EQ(1.0f, bone->boneBase[0]);
    EXPECT_FLOAT_EQ(3.0f, bone->boneBase[2]);
    EXPECT_FLOAT_EQ(4.0f, bone->boneTip[2]);                                     // restLength along z
    EXPECT_FLOAT_EQ(-1.0f, bone->inverseRest[3][0]);
    EXPECT_FLOAT_EQ(-2.0f, bone->inverseRest[3][1]);
    EXPECT_EQ(1, bone->boneChainLength);                                         // parent is the object
    f.skin();
    f.expectBoneVertex(0, 0, 0, 0);                                              // at rest: unchanged
}

TEST(Bones, falloffPowersFollowTheFalloffType) {
    struct Case { int falloff; double raw; const char* why; };
    const Case cases[] = {
        {0, 1.0 / 16.0, "type 0: 1/d^4 at d = 2"},
        {1, 1.0 / 256.0, "type 1: 1/d^8"},
        {2, 1.0 / 65536.0, "type 2: 1/d^16"},
        {7, 1.0 / 65536.0, "higher types stay at 1/d^16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SkinFixture f({{2, 0, 0.5f, 1}, {0, 2, -2, 0.5f}});                      // d = 2 from the segment
        f.addBone("b", kOrigin, kOrigin, 1, c.falloff);
        f.prepare();
        FloatArrayList* raw = f.bones[0]->rawWeights->getObject(0);
        EXPECT_FLOAT_EQ(static_cast<float>(c.raw), raw->getFloat(0));
        // beyond the tip end: distance to the end point (0,0,0) is sqrt(8)
        double beyond = 0.5 / std::pow(8.0, std::pow(2.0, std::min(c.falloff + 2, 4)) / 2);
        EXPECT_NEAR(beyond, raw->getFloat(1), beyond * 1e-5);
    }
}

TEST(Bones, weightsAreNormalisedOverTheObjectsBones) {
    SkinFixture f({{1, 0, 0.5f, 1}});
    const float restB[3] = {3, 0, 0};
    f.addBone("a", kOrigin, kOrigin);                                            // d = 1: raw 1
    f.addBone("b", restB, restB);                                                // d = 2: raw 1/16
    f.prepare();
    EXPECT_FLOAT_EQ(16.0f / 17.0f, f.bones[0]->weights->getObject(0)->getFloat(0));
    EXPECT_FLOAT_EQ(1.0f / 17.0f, f.bones[1]->weights->getObject(0)->getFloat(0));
    EXPECT_EQ(2, f.object->skinBoneCount);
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
    for (EngineObject3d* bone : f.bones)
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(std::isfinite(bone->rawWeights->getObject(0)->getFloat(i)));
            EXPECT_TRUE(std::isfinite(bone->weights->getObject(0)->getFloat(i)));
        }
    // 1/0.001^16 and 1/0.0005^16 both exceed float: clamped, they share the vertex equally
    EXPECT_FLOAT_EQ(FLT_MAX, f.bones[0]->rawWeights->getObject(0)->getFloat(0));
    EXPECT_FLOAT_EQ(0.5f, f.bones[0]->weights->getObject(0)->getFloat(2));
    f.skin();
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(std::isfinite(f.mesh->boneX->getFloat(i)));
}

// Mended: a mesh without a weight map left the bone arrays unwritten while the drawing read them.
TEST(Bones, meshWithoutWeightMapDrawsItsRestPositions) {
    SkinFixture f({{1, 2, 3, 1}, {4, 5, 6, 1}}, false);
    const float moved[3] = {5, 0, 0};
    f.addBone("b", kOrigin, moved);
    f.prepare();
    ASSERT_NE(nullptr, f.object->boneMatrices);
    f.skin();
    f.expectBoneVertex(0, 1, 2, 3);
    f.expectBoneVertex(1, 4, 5, 6);
}

TEST(Bones, chainHoldsOnlyBonesOfTheSameMesh) {
    SkinFixture f({{0, 0, 0, 1}});
    EngineObject3d* upper = f.addBone("upper", kOrigin, kOrigin);                // node 2
    // a bone of another object between upper and lower in the hierarchy
    EngineObject3d* otherObject = new EngineObject3d(EngineObject3d::KIND_OBJECT, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, false, 0, 0, 0, 0, 0, 0, nullptr);
    LwoLoader otherMesh(nullptr, nullptr, nullptr);
    otherMesh.vertexX = new FloatArrayList(1);
    otherMesh.vertexY = new FloatArrayList(1);
    otherMesh.vertexZ = new FloatArrayList(1);
    otherObject->lwoLoad(&otherMesh);
    EngineObject3d* foreign = f.addBone("foreign", kOrigin, kOrigin, 2, 0, otherObject);   // node 3
    const float lowerRest[3] = {0, 0, 1};
    const float lowerAnimated[3] = {0, 0, 1};
    EngineObject3d* lower = f.addBone("lower", lowerRest, lowerAnimated, 3);     // node 4, under foreign
    f.prepare();
    ASSERT_EQ(2, lower->boneChainLength);
    EXPECT_EQ(lower, lower->boneChain[0]);
    EXPECT_EQ(upper, lower->boneChain[1]);
    EXPECT_EQ(1, foreign->boneChainLength);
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
    EngineObject3d* a = f.addBone("a", kOrigin, kOrigin, 3);                     // node 2 under node 3
    EngineObject3d* b = f.addBone("b", kOrigin, kOrigin, 2);                     // node 3 under node 2
    EngineObject3d* lost = f.addBone("lost", kOrigin, kOrigin, 17);              // no node 17
    f.prepare();
    EXPECT_LE(a->boneChainLength, 2);
    EXPECT_LE(b->boneChainLength, 2);
    EXPECT_EQ(1, lost->boneChainLength);
    f.skin();
}

TEST(Bones, objectWithoutBonesSkipsSkinning) {
    SkinFixture f({{1, 2, 3, 1}});
    f.prepare();
    EXPECT_EQ(nullptr, f.object->boneMatrices);
    f.mesh->boneX->setFloat(-7.0f, 0);
    f.skin();
    EXPECT_FLOAT_EQ(-7.0f, f.mesh->boneX->getFloat(0));
}

TEST(Bones, parentPreparedLaterIsLeftOutOfTheRestChainOnly) {
    SkinFixture f({{0, 0, 0, 1}});
    const float childRest[3] = {0, 0, 1};
    EngineObject3d* child = f.addBone("child", childRest, childRest, 3);          // node 2, parent node 3
    const float parentRest[3] = {2, 0, 0};
    EngineObject3d* parent = f.addBone("parent", parentRest, parentRest, 1);     // node 3, prepared later
    f.prepare();
    // rest: the parent was not prepared yet, so the child's rest transform is its own pose
    EXPECT_FLOAT_EQ(0.0f, child->boneBase[0]);
    EXPECT_FLOAT_EQ(1.0f, child->boneBase[2]);
    // animated: the chain built afterwards includes the parent
    ASSERT_EQ(2, child->boneChainLength);
    EXPECT_EQ(parent, child->boneChain[1]);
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
            float w = f.bones[j]->weights->getObject(0)->getFloat(i);
            const float (*m)[4] = f.object->boneMatrices->getObject(j)->matrix;
            for (int k = 0; k < 3; k++)
                sum[k] += w * (p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k]);
        }
        const float* expected = vertices[i].weightMap == 0.0f ? p : sum;
        EXPECT_EQ(expected[0], f.mesh->boneX->getFloat(i));
        EXPECT_EQ(expected[1], f.mesh->boneY->getFloat(i));
        EXPECT_EQ(expected[2], f.mesh->boneZ->getFloat(i));
    }
}
